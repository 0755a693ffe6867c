// Command-mode text from the modem, cut into arrivals anywhere, through the
// reply-word and line-event handling of the engine. The first byte sets the
// scene: caller ID on or off, rings watched or not, a command waiting for
// its reply, the ring that rejects a call. Then the first byte of every
// piece says how long the piece is.
//
// One engine serves every input, started afresh as a line being watched;
// the pieces reach it straight from the port, as the port's count
// notifications would, without an event loop. No timer runs meanwhile, so
// the ring time-out is never measured and no recording is requested.

#include "audio/WaveFormat.h"
#include "engine/ModemEngine.h"
#include "engine/serial/ComPort.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

class TDirectPort final : public qvr::TComPort {
public:
    using TComPort::Deliver;

protected:
    void DeviceOpen() override {}
    void DeviceClose() override {}
    qint64 DeviceBytesToWrite() const override { return 0; }
    void DeviceWrite(const QByteArray&) override {}
};

struct TWorld {
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_engine_text";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        home = new QTemporaryDir;
        qvr::IniFile = new qvr::TIniFile(home->filePath("qvr.ini"));
        qvr::AppDir = home->path();
        settings = new qvr::TfmSettings(qvr::FormatDescription);
        qvr::fmSettings = settings;
        qvr::ModemParams.ForCallerId = QStringLiteral("at+vcid=1");
        auto owned = std::make_unique<TDirectPort>();
        port = owned.get();
        modem = new qvr::TfmModem(std::move(owned));
        if (!modem->OpenPort(1, false)) std::abort();
        QObject::connect(modem, &qvr::TfmModem::CallerIdShown, [this](const QString& shownNumber, const QString&) {
            shown = true;
            number = shownNumber;
            kept = modem->CallerText;
        });
    }
    QApplication* app;
    QTemporaryDir* home;
    qvr::TfmSettings* settings;
    TDirectPort* port;
    qvr::TfmModem* modem;
    bool shown = false;
    QString number;  // as the pop-up was given it
    QString kept;    // as the recording would have kept it then
};

bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// A line of `text` ended by CR or LF that reads `lower` or its upper case.
bool HasWholeLine(const QString& text, const QString& lower)
{
    const QString upper = lower.toUpper();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsLineEnd(text[i])) continue;
        const QStringView line = QStringView(text).mid(begin, i - begin);
        if (line == lower || line == upper) return true;
        begin = i + 1;
    }
    return false;
}

bool Trimmed(const QString& text)
{
    const auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; };
    return text.isEmpty() || (!blank(text.front()) && !blank(text.back()));
}

bool HasControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TWorld world;
    if (size < 1) return 0;
    qvr::TfmModem& modem = *world.modem;
    const std::uint8_t scene = data[0];
    world.settings->cbCallerID = (scene & 1) != 0;
    world.settings->cbRejectCall = (scene & 2) != 0;
    world.settings->seRejectRings.SetValue(2 + (scene >> 4) % 4);
    const bool watching = (scene & 4) != 0;
    const bool waiting = (scene & 8) != 0;

    // A newly opened port: no unfinished line or caller-ID block of the
    // last input is left.
    modem.ClosePort();
    if (!modem.OpenPort(1, false)) std::abort();
    if (watching) modem.EnableAutoRecord();
    else modem.DisableAutoRecord();
    modem.CallerText.clear();
    modem.ReplyWord.clear();
    modem.ReplyArrived = false;
    modem.ReplyPending = waiting;
    world.shown = false;

    QString fed;      // every byte that arrived, as the engine reads them
    QString replyFed;  // what arrived while a command waited for its reply
    int lineEnds = 0;  // and DLE codes: a modem in voice mode rings so
    std::size_t at = 1;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(1 + data[at] % 64, size - at - 1);
        ++at;
        if (length == 0) break;
        const QByteArray piece(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length));
        at += length;
        for (char c : piece) {
            fed += QChar(static_cast<std::uint8_t>(c));
            if (IsLineEnd(fed.back()) || c == '\x10') ++lineEnds;
        }
        const bool hadReply = modem.ReplyArrived;
        if (modem.ReplyPending) replyFed += QString::fromLatin1(piece);
        world.port->Deliver(piece);

        // A reply is gathered only while a command waits for it, all of it.
        if (modem.RxText != replyFed) std::abort();
        // A reply word is taken only while a command waits, once, and only
        // as a whole line of its own, "ok" before "error" before "connect".
        if (modem.ReplyArrived && !hadReply) {
            if (!waiting || modem.ReplyPending) std::abort();
            const QString& word = modem.ReplyWord;
            if (!HasWholeLine(modem.RxText, word)) std::abort();
            if (word == QLatin1String("error") && HasWholeLine(modem.RxText, QStringLiteral("ok"))) std::abort();
            if (word == QLatin1String("connect") && (HasWholeLine(modem.RxText, QStringLiteral("ok")) ||
                                                    HasWholeLine(modem.RxText, QStringLiteral("error"))))
                std::abort();
            if (word != QLatin1String("ok") && word != QLatin1String("error") && word != QLatin1String("connect"))
                std::abort();
        }
        if (!waiting && modem.ReplyArrived) std::abort();
        // A caller's number is shown only with caller ID on, trimmed, free
        // of control characters, and as the recording keeps it (the number,
        // then the name; both may be cut to fit the catalogue).
        if (world.shown) {
            const QString& kept = world.kept;
            if (!world.settings->cbCallerID || world.number.isEmpty() || !Trimmed(world.number) ||
                HasControl(world.number) || HasControl(kept) || kept.size() > qvr::TfmModem::kCallerTextMax ||
                !(kept.startsWith(world.number) || world.number.startsWith(kept)))
                std::abort();
        }
        // Every ring is a line of its own or a DLE code, and only counted
        // while watching.
        if (modem.RingCount > lineEnds || (!watching && modem.RingCount > 0)) std::abort();
        if (modem.Rejected &&
            (!world.settings->cbRejectCall || modem.RingCount < world.settings->seRejectRings.Value()))
            std::abort();
        if (modem.StartRequest) std::abort();
    }
    modem.tmRingSpan.stop();
    modem.timer1.stop();
    return 0;
}
