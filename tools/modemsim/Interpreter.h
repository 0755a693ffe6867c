#pragma once
// The modem's command state and what it answers to a command line, as its
// personality says. No input or output here: the caller frames and sends the
// outcome.

#include "AtCommands.h"
#include "Personality.h"

#include <QByteArray>
#include <QList>
#include <QMap>

namespace qvr::modemsim {

enum class TResultCode { Ok = 0, Connect = 1, Ring = 2, NoCarrier = 3, Error = 4 };

struct TModemState {
    bool echo = true;
    bool verbose = true;  // V1: words; V0: digits
    bool quiet = false;   // Q1: no result codes
    QString fclass = QStringLiteral("0");
    int vcid = 0;         // 1: formatted caller ID
    int vls = 0;          // line selection; not 0 takes the line off hook
    bool offHook = false;  // H1
    int cml = -1;          // selected voice coding, -1 until AT+VSM=
    int rate = 0;
    QMap<int, int> sregs;

    bool LineOffHook() const { return offHook || vls != 0; }
};

struct TLineOutcome {
    QList<QList<QByteArray>> infos;  // information texts, each one or more lines
    TResultCode result = TResultCode::Ok;
    enum class Then { Command, VoiceReceive, VoiceTransmit } then = Then::Command;
};

class TInterpreter {
public:
    explicit TInterpreter(const TPersonality& personality);

    const TPersonality& Personality() const { return personality_; }
    TModemState& State() { return state_; }
    const TModemState& State() const { return state_; }

    // ATZ, and what DTR dropping does here: the personality's defaults.
    void Reset();
    // Runs one command line ("AT..." without CR).
    TLineOutcome Execute(const QString& line);

    // Frames information text and result codes as V1 or V0 asks.
    QByteArray FrameInfo(const QList<QByteArray>& lines) const;
    QByteArray FrameResult(TResultCode code) const;

    // The offer selected by AT+VSM=, or the first offer when none was.
    const TCodingOffer* SelectedCoding() const;

private:
    bool Refused(const TAtCommand& cmd) const;
    bool Run(const TAtCommand& cmd, TLineOutcome& out);
    bool RunExtended(const TAtCommand& cmd, TLineOutcome& out);
    bool SelectCoding(const QString& value);
    const QList<QByteArray>* Reply(const QString& key) const;

    TPersonality personality_;
    TModemState state_;
};

}  // namespace qvr::modemsim
