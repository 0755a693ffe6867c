#pragma once
// Hayes / V.250 command lines: gathering the characters of a line (with echo)
// and splitting it into single commands ("ATE0 S0=0 +VCID=1;+VLS=1").

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qvr::modemsim {

struct TAtCommand {
    enum class Form { Basic, Action, Read, Test, Set };
    QString name;  // "E", "I", "&V", "S", "D", "+VSM" (upper case)
    Form form = Form::Basic;
    QString arg;   // Basic: its digits; S: the register; D: the dial string
    QString value;  // Set: the value as sent

    // The command as a profile names it: "I3", "&V", "S0=0", "+VSM=?",
    // "+GMM?", "+VSM=128,8000" (an "I" without digits is "I0").
    QString Text() const;
};

// Splits what follows "AT". nullopt when the line does not parse.
std::optional<QList<TAtCommand>> SplitCommands(const QString& afterAt);

// Gathers a command line from the bytes the computer sends. A line ends at
// CR; backspace removes the last character; an overlong line is an error.
class TLineAssembler {
public:
    static constexpr int MaxLine = 255;

    struct TLine {
        QString text;       // everything from "AT" on, without the CR
        bool overflow = false;
    };
    // Takes one byte. A finished line is returned when it holds "AT";
    // lines without it (a lone CR, noise) are dropped silently.
    std::optional<TLine> Push(char c);
    void Reset();

private:
    QByteArray line_;
    bool overflow_ = false;
};

}  // namespace qvr::modemsim
