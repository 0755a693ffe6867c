// The engine on a real pseudo-terminal, talking to the simulated modem.

#include "audio/RiffAudioWriter.h"
#include "audio/WaveFormat.h"
#include "engine/CallerIdView.h"
#include "engine/ModemEngine.h"
#include "log/Monitor.h"
#include "modemsim/ModemSim.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHome.h"

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::modemsim;

namespace {

class EngineOnSimulator : public testing::Test {
protected:
    EngineOnSimulator() : monitor(home.File("Events.log"))
    {
        fmSettings = &settings;
        fmMonitor = &monitor;
        ModemParams = DefaultCommandSet(TModemParams{});
        ModemParams.Port = 1;
        ModemParams.UseLine = "at+vls=1";
        ModemParams.UseLineRes = "OK";
    }
    ~EngineOnSimulator() override
    {
        WavWriter = nullptr;
        modem.reset();
        sim.reset();
        fmMonitor = nullptr;
        fmSettings = nullptr;
    }

    void Start(const char* personality, const QString& script = {}, const QString& idleVoice = {},
               double timeScale = 0.1)
    {
        modem.reset();
        sim.reset();
        TSimOptions o;
        o.log = [this](const QString& line) { simLog << line; };
        o.personality = LoadPersonality(personality, {MODEMSIM_PROFILE_DIR});
        o.script = ParseScript(script);
        o.timeScale = timeScale;
        o.voiceSpeed = 0;
        if (!idleVoice.isEmpty()) o.idleVoice = ParseVoiceProgram(idleVoice, home.Path());
        o.linkPath = home.File("modem");
        sim = std::make_unique<TModemSim>(std::move(o));
        home.Ini().WriteString("Ports", "COM1", sim->PortPath());
        modem = std::make_unique<TfmModem>();
        fmModem = modem.get();
        callerId.Watch(*modem);
    }

    QStringList LogLines() const { return monitor.Lines().mid(1); }

    // The modem in voice mode with `vsm`, receiving into a writer of `fileFormat`.
    void Receive(const QString& vsm, const char* name, const char* bps, const TdeWaveFormat& modemFormat,
                 const TdeWaveFormat& fileFormat)
    {
        CurCompression = TCompressionRec{};
        CurCompression.Name = name;
        CurCompression.bps = bps;
        CurCompression.vsr = "8000";
        home.Ini().WriteBinaryStream("Modem compression", "Bin", modemFormat.ToBytes());
        settings.RecordConvert.SetFormatOut(fileFormat);
        file.open(QIODevice::ReadWrite);
        writer = std::make_unique<TdeRIFFAudioWriter>(file);
        writer->SetFormat(fileFormat);
        WavWriter = writer.get();
        ASSERT_EQ(modem->SendCommand("at+fclass=8", "Setting modem in voice mode..", "OK"), crOk);
        ASSERT_EQ(modem->SendCommand(vsm, vsm, "OK"), crOk);
        ASSERT_EQ(modem->SendCommand("at+vls=1", "at+vls=1", "OK"), crOk);
        ASSERT_TRUE(modem->SendCommandNoWait("at+vrx", "Receiving data..."));
        modem->BeginReception();
    }
    QByteArray FileAudio() { return file.data().mid(44); }

    QStringList simLog;
    test::TTestHome home;
    test::TScriptedPrompts prompts;
    TfmSettings settings{FormatDescription};
    TfmMonitor monitor;
    test::TCallerIdView callerId;
    std::unique_ptr<TModemSim> sim;
    std::unique_ptr<TfmModem> modem;
    QBuffer file;
    std::unique_ptr<TdeRIFFAudioWriter> writer;
};

TEST_F(EngineOnSimulator, TheModemOnExchangeAsTheLogShowsIt)
{
    Start("conexant");
    ASSERT_TRUE(modem->OpenPort(1, true));
    modem->EnableAutoRecord();
    EXPECT_EQ(LogLines(), (QStringList{"Com port 1 opened...", "Modem Reset..", "ok", "echo off..", "ok",
                                       "Modem on hook..", "ok", "Setting autoanswer off..", "ok",
                                       "Enable caller ID..", "ok", "Enabling autoRecord mode"}));
}

TEST_F(EngineOnSimulator, ATakenCallShowsTheCallerAndAsksForARecordingAfterTheLearnedTimeOut)
{
    // Rings 1 s apart: the 100 ms ticks measure the gap to within a tenth.
    Start("demo", "wait 1s\ncall rings=3 cadence=4s number=0123456789 name=\"Jane Doe\"\nwait 600s\n", {}, 0.25);
    ASSERT_TRUE(modem->OpenPort(1, true));
    modem->EnableAutoRecord();
    ASSERT_TRUE(QTest::qWaitFor([&] { return callerId.isVisible(); }, 5000));
    EXPECT_EQ(modem->CallerText, "0123456789 Jane Doe");
    EXPECT_EQ(callerId.Number(), "0123456789");
    ASSERT_TRUE(QTest::qWaitFor([&] { return modem->RingTimeoutKnown; }, 5000));
    // 1 s between rings, plus 30 %, within a tick either way.
    EXPECT_NEAR(modem->RingTimeoutMs, 1300, 140);
    EXPECT_EQ(home.Ini().ReadInteger("General", "RingTimeOut", 0), modem->RingTimeoutMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modem->StartRequest; }, 8000));
    EXPECT_EQ(modem->RingCount, 3) << LogLines().join(" | ").toStdString() << "\n" << simLog.join(" | ").toStdString();
    EXPECT_TRUE(modem->AutoDisconnectArmed);
    EXPECT_FALSE(callerId.isVisible());
    EXPECT_EQ(LogLines().count("ring"), 3);
}

TEST_F(EngineOnSimulator, ACallRejectedAfterItsRingsIsNeverRecorded)
{
    settings.seRejectRings.SetValue(2);
    home.Ini().WriteInteger("General", "RingTimeOut", 500);
    Start("demo", "wait 1s\ncall rings=4 cadence=3s number=555 answer=abandoned\nwait 600s\n");
    ASSERT_TRUE(modem->OpenPort(1, true));
    modem->EnableAutoRecord();
    ASSERT_TRUE(QTest::qWaitFor([&] { return LogLines().contains("Calling party hung up"); }, 8000));
    EXPECT_FALSE(modem->StartRequest);
    EXPECT_FALSE(modem->AutoDisconnectArmed);
    EXPECT_EQ(LogLines().count("Call recording rejected..."), 1);
    EXPECT_EQ(LogLines().count("ring"), 4);
    EXPECT_EQ(LogLines().back(), "Enabling autoRecord mode");
}

// Names that hold a reply word ("ok", "connect", "error" in either
// spelling), with the caller ID before or after the first ring and the
// name in the number's arrival or in its own: the caller is shown and kept
// with the name, every ring is counted, and the call counts as answered
// only once its rings are over.
TEST_F(EngineOnSimulator, CallerNamesHoldingReplyWordsAreNoReplies)
{
    struct Timing {
        const char* cidAt;
        const char* cidDelay;  // script time; the simulator runs at a fifth of it
    };
    for (const char* name : {"BROOKS", "Cook", "OKAFOR", "CONNECTICUT MUTUAL"}) {
        for (const Timing t : {Timing{"after-first", "0.4s"}, Timing{"before-first", "1.2s"}}) {
            for (const bool apart : {false, true}) {
                const QString label = QStringLiteral("%1, caller ID %2, name %3")
                                          .arg(name, t.cidAt, apart ? "in its own arrival" : "with the number");
                home.Ini().WriteInteger("General", "RingTimeOut", 600);
                Start("demo",
                      QStringLiteral("wait 0.5s\ncall rings=2 cadence=1.6s number=5551234 name=\"%1\" cid-at=%2 "
                                     "cid-delay=%3%4 answer=abandoned\nwait 600s\n")
                          .arg(name, t.cidAt, t.cidDelay, apart ? " name-apart=0.4s" : ""),
                      {}, 0.2);
                callerId.hide();
                callerId.SetNumber("");
                simLog.clear();
                const qsizetype logStart = monitor.Lines().size();
                const auto log = [&] { return monitor.Lines().mid(logStart); };
                // The line is watched at once: the call begins a tenth of a second after the opening.
                ASSERT_TRUE(modem->OpenPort(1, false));
                ASSERT_EQ(modem->SendCommand("at+vcid=1", "Enable caller ID..", "ok"), crOk);
                modem->EnableAutoRecord();
                const bool answered = QTest::qWaitFor([&] { return modem->StartRequest; }, 5000);
                const std::string where = label.toStdString() + "\nlog: " + log().join(" | ").toStdString() +
                                          "\nsimulator: " + simLog.join(" | ").toStdString();
                EXPECT_TRUE(answered) << where;
                EXPECT_EQ(modem->RingCount, 2) << where;
                EXPECT_EQ(log().count("ring"), 2) << where;
                EXPECT_EQ(callerId.Number(), "5551234") << where;
                EXPECT_EQ(modem->CallerText, QStringLiteral("5551234 ") + name) << where;
                EXPECT_EQ(simLog.filter("caller ID name").size(), apart ? 1 : 0) << where;
            }
        }
    }
}

TEST_F(EngineOnSimulator, ACallerNamedBrooksIsRejectedAfterTwoRings)
{
    settings.seRejectRings.SetValue(2);
    home.Ini().WriteInteger("General", "RingTimeOut", 700);
    Start("demo", "wait 2s\ncall rings=4 cadence=1.6s number=5551234 name=BROOKS cid-delay=0.4s answer=abandoned\n"
                  "wait 600s\n",
          {}, 0.25);
    QSignalSpy shown(modem.get(), &TfmModem::CallerIdShown);
    ASSERT_TRUE(modem->OpenPort(1, true));
    modem->EnableAutoRecord();
    ASSERT_TRUE(QTest::qWaitFor([&] { return LogLines().contains("Calling party hung up"); }, 6000))
        << LogLines().join(" | ").toStdString();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), (QVariantList{"5551234", "BROOKS"}));
    EXPECT_EQ(modem->CallerText, "") << "a rejected call's caller is not kept for the next call";
    EXPECT_EQ(LogLines().count("Call recording rejected..."), 1);
    EXPECT_EQ(LogLines().count("ring"), 4);
    EXPECT_FALSE(modem->StartRequest);
    EXPECT_FALSE(modem->AutoDisconnectArmed);
}

// A caller-ID block whose read ends right after "NMBR" (as a CX93001's
// does), rings in the same reads as the caller ID, and a ring as <DLE>R
// (a modem left in voice mode): the caller is whole, every ring counts, and
// the call is taken only once the rings have stopped.
TEST_F(EngineOnSimulator, EveryRingAndTheWholeCallerAreSeenWhateverTheReads)
{
    home.Ini().WriteInteger("General", "RingTimeOut", 2500);
    Start("conexant",
          "wait 0.5s\n"
          "send \"\\r\\nRING\\r\\n\\r\\nDATE = 1107\\r\\nTIME = 1152\\r\\nNMBR\"\n"
          "wait 0.05s\n"
          "send \" = 5551234\\r\\nNAME = JANE DOE\\r\\n\\r\\nRING\\r\\n\"\n"
          "wait 1s\nsend \"\\x10R\"\n"
          "wait 1s\nsend \"\\r\\nRING\\r\\n\"\n"
          "wait 600s\n",
          {}, 1.0);
    QSignalSpy rings(modem.get(), &TfmModem::RingCounted);
    ASSERT_TRUE(modem->OpenPort(1, true));
    modem->EnableAutoRecord();
    ASSERT_TRUE(QTest::qWaitFor([&] { return modem->StartRequest; }, 10000)) << LogLines().join(" | ").toStdString();
    EXPECT_EQ(modem->RingCount, 4) << "the call is taken only after its last ring";
    EXPECT_EQ(rings.size(), 4);
    EXPECT_EQ(modem->CallerText, "5551234 JANE DOE");
    EXPECT_EQ(callerId.Number(), "5551234");
}

TEST_F(EngineOnSimulator, VoiceIsConvertedIntoTheFileCoding)
{
    Start("demo", {}, "noise:0.5@2s");
    ASSERT_TRUE(modem->OpenPort(1, true));
    // 8-bit unsigned from the modem, IMA ADPCM in the file.
    Receive("at+vsm=1,8000", "UNSIGNED PCM", "8", PlaybackPcmBlock(), ImaAdpcmBlock());
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->BytesWritten() >= 256 * 40; }, 10000));
    EXPECT_EQ(writer->BytesWritten() % 256, 0) << "whole IMA ADPCM blocks";
    modem->EndReception();
    EXPECT_TRUE(modem->ClosePort());
}

TEST_F(EngineOnSimulator, SixteenBitVoiceFullOfDleBytesArrivesSampleExact)
{
    // A clip whose 16-bit samples are full of 0x10 bytes.
    QByteArray samples;
    for (int i = 0; i < 16000; ++i) {
        const std::uint16_t v = (i % 4 == 0) ? 0x1010 : (i % 4 == 1) ? 0x0010 : (i % 4 == 2) ? 0x10F0 : 0xF010;
        samples += char(v & 0xFF);
        samples += char(v >> 8);
    }
    TdeWaveFormat sixteen = PlaybackPcmBlock();
    sixteen.SetBitsPerSample(16);
    sixteen.SetBlockAlign(2);
    sixteen.SetAvgBytesPerSec(16000);
    {
        QFile clip(home.File("clip.wav"));
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        TdeRIFFAudioWriter clipWriter(clip);
        clipWriter.SetFormat(sixteen);
        clipWriter.Write(samples.constData(), static_cast<int>(samples.size()));
    }
    Start("conexant", {}, "wav:clip.wav");
    ASSERT_TRUE(modem->OpenPort(1, true));
    Receive("at+vsm=133,8000", "SIGNED PCM", "16", sixteen, sixteen);
    const qsizetype whole = samples.size() / 2048 * 2048;
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->BytesWritten() >= whole; }, 10000));
    EXPECT_EQ(FileAudio().left(whole), samples.left(whole));
    modem->EndReception();
}

TEST_F(EngineOnSimulator, AToneAndThenSilenceEndAnArmedReception)
{
    int stops = 0;
    Start("demo", {}, "tone:425@3s,silence");
    ASSERT_TRUE(modem->OpenPort(1, true));
    modem->StopAction = [&] { ++stops; };
    modem->AutoDisconnectArmed = true;
    Receive("at+vsm=1,8000", "UNSIGNED PCM", "8", PlaybackPcmBlock(), PlaybackPcmBlock());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stops == 1; }, 10000));
    EXPECT_TRUE(LogLines().contains("Periodic signal..."));
    EXPECT_EQ(LogLines().count("Disconnect line..."), 1);
    // Silence alone ends the next one.
    modem->EndReception();
    ASSERT_TRUE(modem->ClosePort());
    Start("demo", {}, "silence");
    ASSERT_TRUE(modem->OpenPort(1, true));
    modem->StopAction = [&] { ++stops; };
    modem->AutoDisconnectArmed = true;
    settings.seDiscTime.SetValue(1);
    file.close();
    file.setData(QByteArray());
    Receive("at+vsm=1,8000", "UNSIGNED PCM", "8", PlaybackPcmBlock(), PlaybackPcmBlock());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stops == 2; }, 10000));
    EXPECT_TRUE(LogLines().contains("Silence..."));
    modem->EndReception();
}

}  // namespace
