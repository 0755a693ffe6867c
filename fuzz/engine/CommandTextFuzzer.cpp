// Command-mode text from the modem, cut into arrivals anywhere, through the
// reply-word and line-event handling of the engine. The first byte of
// every piece says how long the piece is.

#include "audio/WaveFormat.h"
#include "engine/ModemEngine.h"
#include "engine/serial/MemoryComPort.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct TWorld {
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_engine_text";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        home = new QTemporaryDir;
        ini = new qvr::TIniFile(home->filePath("qvr.ini"));
        qvr::IniFile = ini;
        qvr::AppDir = home->path();
        settings = new qvr::TfmSettings(qvr::FormatDescription);
        qvr::fmSettings = settings;
        qvr::ModemParams.ForCallerId = QStringLiteral("at+vcid=1");
    }
    QApplication* app;
    QTemporaryDir* home;
    qvr::TIniFile* ini;
    qvr::TfmSettings* settings;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TWorld world;
    auto owned = std::make_unique<qvr::TMemoryComPort>();
    qvr::TMemoryComPort& port = *owned;
    qvr::TfmModem modem(std::move(owned));
    modem.OpenPort(1, false);
    modem.EnableAutoRecord();
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(1 + data[at] % 64, size - at - 1);
        ++at;
        if (length == 0) break;
        port.Feed(QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length)));
        QCoreApplication::processEvents();
        at += length;
        // What the engine keeps must stay what arrived since it was cleared.
        if (modem.RxText.size() > static_cast<qsizetype>(size)) std::abort();
        if (!modem.ReplyWord.isEmpty() && modem.ReplyWord != QLatin1String("ok") &&
            modem.ReplyWord != QLatin1String("error") && modem.ReplyWord != QLatin1String("connect"))
            std::abort();
    }
    modem.tmRingSpan.stop();
    modem.timer1.stop();
    return 0;
}
