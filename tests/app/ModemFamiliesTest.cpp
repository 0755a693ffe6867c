// A call from each family of voice modems we know, recorded by the whole
// program from its first start: discovery finds the simulated modem, the
// wizard sets it up from the modem's own replies, the call rings with
// caller ID, and the recording is compared with what the caller said.
//
// The tests named DISABLED_ describe families the program does not record
// yet; each says what must change first. Removing the prefix switches one on.

#include "RecorderFixture.h"

#include "app/CallerIdWindow.h"
#include "audio/AudioTestSupport.h"
#include "setup/ModemWizardForm.h"

#include <QAction>
#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace qvr;
using namespace qvr::test;

namespace {

// A caller who shouts: the line clips the loudest parts at 0x10 and 0xF0, so
// 8-bit unsigned voice is full of 0x10 bytes in a row.
QByteArray LoudClipped(int samples)
{
    QByteArray out = SpeechLike(samples);
    for (char& b : out) b = static_cast<char>(std::clamp(128 + (static_cast<std::uint8_t>(b) - 128) * 3, 0x10, 0xF0));
    return out;
}

// The numbers the caller-ID window showed, each as it appeared.
class TShownNumbers : public QObject {
public:
    QStringList Numbers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) Numbers << static_cast<TfmCallerID*>(watched)->Number();
        return false;
    }
};

struct TRecordedCall {
    QString Comment;  // the catalogue row's
    QByteArray Audio;  // the file decoded to 8 kHz 8-bit unsigned
};

class ModemFamily : public testing::Test {
protected:
    ModemFamily() : cwd_(QDir::currentPath())
    {
        // OK on the first modem found, as a user would press it.
        prompts.DialogHandlers["SpecModemForm"] = [](QDialog& d) {
            static_cast<TSpecModemForm&>(d).btnOkClick();
            return d.result();
        };
        TIniFile ini(home.filePath("qvr.ini"));
        for (int n = 1; n <= 8; ++n) ini.WriteString("Ports", QStringLiteral("COM%1").arg(n), home.filePath("none"));
        ini.WriteInteger("Params", "DiscTime", 2);  // seconds of silence that end a recording
    }
    ~ModemFamily() override
    {
        program.reset();
        sim.reset();
        StartupComplete = false;
        QDir::setCurrent(cwd_);
    }

    // The modem of `personality` with `quirks` on COM1. Once StartCalls()
    // is called, a call rings for each of `numbers` (script forms:
    // digits, private, out-of-area) and its caller says `clip`.
    void StartModem(const char* personality, const QStringList& quirks, const QStringList& numbers,
                    const QByteArray& callerClip)
    {
        clip = callerClip;
        QFile f(home.filePath("clip.wav"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        {
            TdeRIFFAudioWriter w(f);
            w.SetFormat(PlaybackPcmBlock());
            w.Write(clip.constData(), static_cast<int>(clip.size()));
        }
        f.close();
        // Rings 1 s apart at this time scale; the next call waits well past
        // the learned ring time-out, and then until the line is free again.
        QString script;
        for (const QString& number : numbers)
            script += "call rings=2 cadence=4s number=" + number + " voice=wav:clip.wav,silence\nwait 20s\n";
        script += "wait 600s\n";
        modemsim::TSimOptions o;
        o.personality = modemsim::LoadPersonality(personality, {MODEMSIM_PROFILE_DIR});
        for (const QString& quirk : quirks) modemsim::ApplyQuirk(o.personality, quirk);
        o.script = modemsim::ParseScript(script, home.path());
        o.scriptStart = modemsim::TScriptStart::OnRequest;
        o.timeScale = 0.25;
        o.voiceSpeed = 0;
        o.linkPath = home.filePath("modem");
        o.log = [this](const QString& line) { simLog << line; };
        sim = std::make_unique<modemsim::TModemSim>(std::move(o));
        TIniFile(home.filePath("qvr.ini")).WriteString("Ports", "COM1", home.filePath("modem"));
    }

    // A first start: discovery, the wizard on the modem found, the modem on.
    void StartProgram()
    {
        program = std::make_unique<TProgram>(home.path(), TStartOptions{});
        program->Start();
        StartupComplete = true;
        program->MainWindow().FinishStartup(fmModem->PortOpen);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<TfmCallerID*>(w)) window->installEventFilter(&shown);
        }
    }

    // Rings the calls and waits for each recording to be stopped and the
    // line watched again.
    std::vector<TRecordedCall> RecordCalls(int count)
    {
        std::vector<TRecordedCall> calls;
        sim->StartScript();
        for (int n = 1; n <= count; ++n) {
            if (!IdleUntil([&] { return StoppedRecordings() >= n; }, 40000)) {
                ADD_FAILURE() << "call " << n << " was not recorded\nlog:\n"
                              << fmMonitor->Lines().join('\n').toStdString() << "\nmodem:\n"
                              << simLog.join('\n').toStdString();
                break;
            }
            calls.push_back({Catalogue->Recordings().FieldText("Comment"), Decode(Catalogue->RecordingPath())});
        }
        return calls;
    }

    // Rings one call from `number`: the number is shown, kept as the
    // row's comment, and the recording sounds like the caller.
    void ExpectOneCallRecorded(const QString& number)
    {
        const auto calls = RecordCalls(1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(shown.Numbers, QStringList{number});
        EXPECT_EQ(calls[0].Comment, number);
        EXPECT_TRUE(SoundsLikeTheCaller(calls[0].Audio));
    }

    // The caller's words are in the recording, within IMA ADPCM's loss.
    ::testing::AssertionResult SoundsLikeTheCaller(const QByteArray& audio) const
    {
        if (audio.size() < clip.size())
            return ::testing::AssertionFailure() << audio.size() << " bytes of audio, shorter than the caller's "
                                                 << clip.size();
        const double snr = SnrDb(clip, audio.left(clip.size()));
        const double likeness = Likeness(clip, audio.left(clip.size()));
        std::printf("recording: signal to noise %.1f dB, correlation %.4f\n", snr, likeness);
        if (snr > 15.0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "signal to noise " << snr << " dB, correlation " << likeness;
    }

    // The correlation of two 8-bit unsigned recordings of equal length.
    static double Likeness(const QByteArray& a, const QByteArray& b)
    {
        double sa = 0, sb = 0, sab = 0, saa = 0, sbb = 0;
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            const double x = static_cast<std::uint8_t>(a[i]);
            const double y = static_cast<std::uint8_t>(b[i]);
            sa += x, sb += y, sab += x * y, saa += x * x, sbb += y * y;
        }
        const double cov = sab - sa * sb / n;
        const double va = saa - sa * sa / n;
        const double vb = sbb - sb * sb / n;
        return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0.0;
    }

    TShownNumbers shown;
    QByteArray clip;
    QTemporaryDir home;
    TScriptedPrompts prompts;
    QStringList simLog;
    std::unique_ptr<modemsim::TModemSim> sim;
    std::unique_ptr<TProgram> program;

private:
    // Recordings stopped, each followed by the modem being watched again.
    static int StoppedRecordings()
    {
        int stopped = 0;
        bool stopping = false;
        for (const QString& line : fmMonitor->Lines()) {
            if (line == QLatin1String("-- Recording stopped")) stopping = true;
            if (stopping && line == QLatin1String("Enabling autoRecord mode")) {
                stopping = false;
                ++stopped;
            }
        }
        return stopped;
    }
    static bool IdleUntil(const std::function<bool()>& done, int ms)
    {
        for (int waited = 0; waited < ms && !done(); waited += 20) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }
    static QByteArray Decode(const QString& file)
    {
        QProcess sox;
        sox.start("sox", {file, "-t", "raw", "-e", "unsigned-integer", "-b", "8", "-c", "1", "-r", "8000", "-"});
        sox.waitForFinished(30000);
        return sox.exitCode() == 0 ? sox.readAllStandardOutput() : QByteArray();
    }

    QString cwd_;
};

// This family's "8-BIT LINEAR" is two's complement: read as unsigned, every
// sample's sign bit would be wrong and the file noise.
TEST_F(ModemFamily, TheSignedLinearFamilyIsRecordedAsTheCallerSpoke)
{
    StartModem("intel", {}, {"0123456789"}, SpeechLike(8000 * 3));
    StartProgram();
    ASSERT_TRUE(VoiceFeatures);
    const auto calls = RecordCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Comment, "0123456789");
    ASSERT_GE(calls[0].Audio.size(), clip.size());
    const double likeness = Likeness(clip, calls[0].Audio.left(clip.size()));
    std::printf("recording: correlation %.4f\n", likeness);
    EXPECT_GT(likeness, 0.99);
    EXPECT_EQ(IniFile->ReadString("Modem", "LinearSigned8", {}), "1") << "kept for the next call";
    EXPECT_TRUE(fmMonitor->Lines().contains("Linear voice: two's complement (signed), found from the first quarter second"));
}

// A modem that waits for calls in voice mode (here because its caller-ID
// command also selects class 8, as programs for this family do) reports
// rings only as <DLE>R: they count as rings, and the call is recorded.
TEST_F(ModemFamily, RingsReportedAsDleRInVoiceModeAreRecorded)
{
    StartModem("conexant", {}, {"0123456789"}, SpeechLike(8000 * 3));
    StartProgram();
    ASSERT_TRUE(fmModem->PortOpen);
    program->MainWindow().Actions.Off1->trigger();
    ModemParams.ForCallerId = "at+fclass=8;+vcid=1";
    IniFile->WriteString("Modem", "ForCallerId", ModemParams.ForCallerId);
    program->MainWindow().Actions.On1->trigger();
    ASSERT_TRUE(fmModem->PortOpen);
    ASSERT_EQ(sim->Interpreter().State().fclass, "8") << "the modem waits in voice mode";
    ExpectOneCallRecorded("0123456789");
    EXPECT_EQ(simLog.filter("as <DLE>R").size(), 2) << simLog.join('\n').toStdString();
}

TEST_F(ModemFamily, TightCallerIdTagsAndPrivateNumbersAreRecorded)
{
    // "NMBR=5551234567", then "NMBR=P" (private) and "NMBR=O" (out of area).
    StartModem("usr5637", {}, {"5551234567", "private", "out-of-area"}, SpeechLike(8000 * 3));
    StartProgram();
    const auto calls = RecordCalls(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(shown.Numbers, (QStringList{"5551234567", "P", "O"}));
    const char* comments[] = {"5551234567", "P", "O"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].Comment, comments[i]);
        EXPECT_TRUE(SoundsLikeTheCaller(calls[i].Audio)) << "call " << i + 1;
    }
    EXPECT_EQ(simLog.filter("caller ID \\r\\nDATE=").size(), 3) << simLog.join('\n').toStdString();
}

// <DLE><SUB> in the voice is the two 0x10 bytes it stands for: dropped as
// an event, every pair would take two samples out of the file.
TEST_F(ModemFamily, DleSubInTheVoiceIsRecordedAsTwoDleBytes)
{
    const QByteArray loud = LoudClipped(8000 * 3);
    ASSERT_GT(loud.count(QByteArray(2, '\x10')), 500) << "the caller's voice is full of DLE pairs";
    StartModem("conexant", {"voice-dle-sub on"}, {"0123456789"}, loud);
    StartProgram();
    ExpectOneCallRecorded("0123456789");
}

// It answers nothing for 3 s after each opening, longer than one wait of
// the discovery's probe.
TEST_F(ModemFamily, AModemThatAnswersLateAfterOpeningIsSetUpAndRecords)
{
    StartModem("conexant", {"first-answer-delay 3s"}, {"0123456789"}, SpeechLike(8000 * 3));
    StartProgram();
    ASSERT_TRUE(VoiceFeatures) << prompts.Shown.join('\n').toStdString();
    ASSERT_TRUE(fmModem->PortOpen);
    ExpectOneCallRecorded("0123456789");
}

TEST_F(ModemFamily, AModemThatEchoesEachCommandTwiceIsSetUpAndRecords)
{
    StartModem("conexant", {"echo twice"}, {"0123456789"}, SpeechLike(8000 * 3));
    StartProgram();
    ASSERT_TRUE(VoiceFeatures) << prompts.Shown.join('\n').toStdString();
    ExpectOneCallRecorded("0123456789");
    EXPECT_FALSE(simLog.filter("(the echo, again)").isEmpty()) << simLog.join('\n').toStdString();
}

}  // namespace
