// The simulator on a real pseudo-terminal, seen from the computer's side.

#include "PtyClient.h"

#include "modemsim/ModemSim.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

using namespace qvr::modemsim;
using qvr::test::TPtyClient;

namespace {

TSimOptions Options(const char* personality, const QString& script = QString())
{
    TSimOptions o;
    o.personality = LoadPersonality(personality, {MODEMSIM_PROFILE_DIR});
    o.script = ParseScript(script);
    o.voiceSpeed = 0;  // voice as fast as the test reads it
    return o;
}

// Sends a command line and waits for its final result code.
void Command(TPtyClient& client, const QByteArray& line, const QByteArray& result = "OK\r\n")
{
    // The search starts after the output that was already there, so an earlier "OK" cannot satisfy
    // this command. Because ASSERT_TRUE sits in a void helper, a failure ends only the helper, not
    // the calling test.
    const qsizetype before = client.All().size();
    client.Send(line + '\r');
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.All().indexOf(result, before) >= 0; }, 3000))
        << line.constData() << " got " << client.All().mid(before).toStdString();
}

// The voice bytes that follow CONNECT.
QByteArray VoiceAfterConnect(const TPtyClient& client)
{
    const QByteArray all = client.All();
    const qsizetype at = all.indexOf("CONNECT\r\n");
    // 9 is the length of "CONNECT\r\n". Without a CONNECT the result is empty.
    return at < 0 ? QByteArray() : all.mid(at + 9);
}

// An 8-bit unsigned mono WAV clip at 8000/s holding exactly `samples`.
QString WriteClip(const QTemporaryDir& dir, const QByteArray& samples)
{
    auto le32 = [](quint32 v) { char b[4]; qToLittleEndian(v, b); return QByteArray(b, 4); };
    auto le16 = [](quint16 v) { char b[2]; qToLittleEndian(v, b); return QByteArray(b, 2); };
    const quint32 size = quint32(samples.size());
    QFile f(dir.filePath("clip.wav"));
    if (!f.open(QIODevice::WriteOnly)) return {};
    // A 44-byte PCM header: RIFF size is 36 plus the data; the fmt chunk is 16 bytes with format 1
    // and one channel; sample rate and byte rate are both 8000 (8000 × 1 byte); block align is 1
    // and there are 8 bits per sample.
    f.write("RIFF" + le32(36 + size) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) +
            le16(8) + "data" + le32(size) + samples);
    return f.fileName();
}

// The modem set to `vsm` and receiving the clip: the first `count` bytes after CONNECT.
QByteArray ReceiveClip(TSimOptions o, const QByteArray& clip, const QByteArray& vsm, qsizetype count)
{
    // The sim is declared after the directory, so it is destroyed first while the clip file still
    // exists.
    QTemporaryDir dir;
    // The clip plays once and silence follows, so bytes beyond the clip are the coding's silence
    // value.
    o.idleVoice = ParseVoiceProgram("wav:" + WriteClip(dir, clip) + ",silence");
    TModemSim sim(std::move(o));
    TPtyClient client(sim.PortPath());
    Command(client, "ATE0;+FCLASS=8;+VSM=" + vsm);
    Command(client, "AT+VRX", "CONNECT\r\n");
    // Gives up with an empty result on timeout, so the caller's comparison fails and shows what
    // arrived.
    if (!client.WaitFor("CONNECT\r\n") || !QTest::qWaitFor([&] { return VoiceAfterConnect(client).size() >= count; }, 5000))
        return {};
    return VoiceAfterConnect(client).left(count);
}

TEST(ModemSimLine, EchoesAndFramesResultCodes)
{
    TModemSim sim(Options("conexant"));
    TPtyClient client(sim.PortPath());
    Command(client, "AT");
    // The echoed "AT\r" comes before the framed "\r\nOK\r\n".
    EXPECT_EQ(client.All(), "AT\r\r\nOK\r\n");
    client.Clear();
    Command(client, "ATE0");
    Command(client, "AT+GMM");
    // "ATE0" is still echoed because echo turns off only after that command. "AT+GMM" is not
    // echoed.
    EXPECT_EQ(client.All(), "ATE0\r\r\nOK\r\n\r\nV90\r\n\r\nOK\r\n");
}

TEST(ModemSimLine, VoiceIsTheCodedProgramWithEveryDleDoubled)
{
    TSimOptions o = Options("conexant");
    // Signed 8-bit samples of this tone pass through 0x10 again and again.
    const QString program = "tone:440:20ms/10ms@50ms,dle:b,tone:700";
    // The program has a dle:b event between two tones, so the stream must carry both coded samples
    // and an event.
    o.idleVoice = ParseVoiceProgram(program);
    TModemSim sim(std::move(o));
    TPtyClient client(sim.PortPath());
    Command(client, "ATE0");
    Command(client, "AT+FCLASS=8");
    Command(client, "AT+VSM=0,8000");
    Command(client, "AT+VRX", "CONNECT\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return VoiceAfterConnect(client).size() >= 6000; }, 5000));
    EXPECT_TRUE(sim.Receiving());

    // What the stream must be: the same program coded here, DLE shielded.
    TVoiceSource source(ParseVoiceProgram(program), 8000);
    TVoiceEncoder encoder(TVoiceCoding::Signed8);
    QByteArray expected;
    while (expected.size() < 6000) {
        const auto piece = source.Next(256);
        expected += piece.event ? QByteArray(1, Dle) + piece.event : ShieldDle(encoder.Encode(piece.samples));
    }
    const QByteArray voice = VoiceAfterConnect(client);
    EXPECT_EQ(voice.left(6000), expected.left(6000));
    // Proves shielding actually happened, so the equality above is not met trivially by a stream
    // without DLE.
    EXPECT_TRUE(voice.contains(QByteArray("\x10\x10", 2)));
    // The event lands at the same offset as in the rebuilt stream.
    EXPECT_EQ(voice.indexOf(QByteArray("\x10" "b", 2)), expected.indexOf(QByteArray("\x10" "b", 2)));

    // <DLE>! ends reception: <DLE><ETX>, OK, and commands are heard again.
    client.Send(QByteArray("\x10!", 2));
    // The length is given explicitly so the bytes are taken as written.
    ASSERT_TRUE(client.WaitFor(QByteArray("\x10\x03\r\nOK\r\n", 7)));
    EXPECT_FALSE(sim.Receiving());
    client.Clear();
    Command(client, "AT");
    // Echo is still off from ATE0, so only the result is seen.
    EXPECT_EQ(client.All(), "\r\nOK\r\n");
}

TEST(ModemSimLine, TheSignedFamilySendsTwosComplementWithSilenceAtZero)
{
    const QByteArray clip("\x80\x90\x70\xFF\x00\x81", 6);
    const QByteArray voice = ReceiveClip(Options("intel"), clip, "128,8000", 12);
    // Signed is unsigned minus 0x80: 80→00, 90→10 (a DLE, so doubled), 70→F0, FF→7F, 00→80, 81→01.
    // That is 7 bytes, then 5 bytes of 0x00 silence, 12 in all. The explicit length keeps the
    // embedded zeros.
    EXPECT_EQ(voice, QByteArray("\x00\x10\x10\xF0\x7F\x80\x01" "\x00\x00\x00\x00\x00", 12)) << voice.toHex().constData();
    // The same clip from the family whose 8-bit linear is unsigned.
    EXPECT_EQ(ReceiveClip(Options("usr5637"), clip, "128,8000", 10), clip + QByteArray(4, '\x80'));
}

TEST(ModemSimLine, DleSubStandsForEachPairOfDleBytesInTheVoice)
{
    // Samples of 0x10, coded unsigned: one, two, three and four in a row.
    const QByteArray d(1, Dle);
    const QByteArray clip = "a" + d + "b" + d + d + "c" + d + d + d + "e" + d + d + d + d + "f";
    TSimOptions o = Options("demo");
    ApplyQuirk(o.personality, "voice-dle-sub on");
    // With the quirk, each pair of DLE bytes becomes DLE SUB, and a leftover single DLE is
    // doubled. Three DLE give DLE SUB DLE DLE, and four give DLE SUB DLE SUB. Two 0x80 silence
    // bytes follow.
    const QByteArray line = "a" + d + d + "b" + d + Sub + "c" + d + Sub + d + d + "e" + d + Sub + d + Sub + "f\x80\x80";
    EXPECT_EQ(ReceiveClip(o, clip, "1,8000", line.size()), line);
    // Without the quirk every one is doubled.
    EXPECT_EQ(ReceiveClip(Options("demo"), clip, "1,8000", ShieldDle(clip).size()), ShieldDle(clip));
}

TEST(ModemSimLine, RingsInVoiceModeAreDleRWithTheCallerIdBetween)
{
    TSimOptions o = Options("conexant", "call rings=2 cadence=300ms number=0123456789 date=0504 time=2149\n"
                                        "wait 600ms\n"
                                        "call rings=2 cadence=300ms number=555 date=0504 time=2150\n");
    // The script waits for StartScript, so the setup commands finish before the first ring.
    o.scriptStart = TScriptStart::OnRequest;
    TModemSim sim(std::move(o));
    QSignalSpy finished(&sim, &TModemSim::ScriptFinished);
    TPtyClient client(sim.PortPath());
    Command(client, "ATE0;+VCID=1;+FCLASS=8");
    client.Clear();
    sim.StartScript();
    ASSERT_TRUE(client.WaitFor("NMBR = 0123456789\r\n\x10R"));
    // In voice class the rings arrive as DLE R, with the caller-ID block between the first and the
    // second.
    EXPECT_EQ(client.All(), "\x10R\r\nDATE = 0504\r\nTIME = 2149\r\nNMBR = 0123456789\r\n\x10R");
    // Back in data mode the next call rings in words.
    Command(client, "AT+FCLASS=0");
    client.Clear();
    // Waits for the whole script so the second call's transcript is complete before it is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    ASSERT_TRUE(client.WaitFor("NMBR = 555\r\n\r\nRING\r\n"));
    EXPECT_EQ(client.All(), "\r\nRING\r\n\r\nDATE = 0504\r\nTIME = 2150\r\nNMBR = 555\r\n\r\nRING\r\n");
}

TEST(ModemSimLine, TightCallerIdTagsWithNumbersPrivateAndOutOfArea)
{
    const struct {
        const char* number;  // as the script names it
        const char* nmbr;    // the line the modem sends
    } rows[] = {{"5551234567", "NMBR=5551234567"}, {"private", "NMBR=P"}, {"out-of-area", "NMBR=O"}};
    for (const auto& row : rows) {
        TSimOptions o = Options("usr5637", QString("call rings=2 cadence=200ms date=1203 time=1452 number=") + row.number);
        o.scriptStart = TScriptStart::OnRequest;
        TModemSim sim(std::move(o));
        QSignalSpy finished(&sim, &TModemSim::ScriptFinished);
        TPtyClient client(sim.PortPath());
        Command(client, "ATE0;+VCID=1");
        client.Clear();
        sim.StartScript();
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
        // No NAME line here, because the script gives no name.
        const QByteArray transcript = "\r\nRING\r\n\r\nDATE=1203\r\nTIME=1452\r\n" + QByteArray(row.nmbr) + "\r\n\r\nRING\r\n";
        ASSERT_TRUE(client.WaitFor(transcript));
        EXPECT_EQ(client.All(), transcript);
    }
}

TEST(ModemSimLine, ALateStarterAnswersOnlyAfterItsDelayAtEveryOpening)
{
    TSimOptions o = Options("conexant");
    // The quirk delays the modem's first answer by 600 ms after each opening of the port.
    ApplyQuirk(o.personality, "first-answer-delay 600ms");
    TModemSim sim(std::move(o));
    QSignalSpy changes(&sim, &TModemSim::ClientChanged);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        {
            TPtyClient client(sim.PortPath());
            // Sent at once: echoed and answered in order once the modem is up.
            client.Send("ATE0\rATI3\r");
            ASSERT_TRUE(client.WaitFor("V92\r\n\r\nOK\r\n", 5000));
            EXPECT_EQ(client.All(), "ATE0\r\r\nOK\r\n\r\nCX93001-EIS_V0.2013-V92\r\n\r\nOK\r\n");
            // The first byte arrives no sooner than the delay.
            EXPECT_GE(client.Arrivals().first().ms, 600) << "nothing before the modem is up";
            client.Clear();
            Command(client, "AT");
            EXPECT_EQ(client.All(), "\r\nOK\r\n");
        }
        // Before the next opening, waits for a ClientChanged whose first argument is false, so the
        // sim has seen this client close.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.isEmpty() && !changes.last().at(0).toBool(); }, 3000));
    }
}

TEST(ModemSimLine, ADoubleEchoSendsEachCommandLineBackTwice)
{
    TSimOptions o = Options("demo");
    ApplyQuirk(o.personality, "echo twice");
    TModemSim sim(std::move(o));
    TPtyClient client(sim.PortPath());
    const struct {
        QByteArray sent;
        QByteArray back;
    } rows[] = {
        {"AT\r", "AT\rAT\r\r\nOK\r\n"},
        {"at+gmm\r\n", "at+gmm\rat+gmm\r\r\nV90\r\n\r\nOK\r\n\n"},
        {"ATE0\r", "ATE0\rATE0\r\r\nOK\r\n"},
        {"AT\r", "\r\nOK\r\n"},
        {"ATE1\r", "\r\nOK\r\n"},
        {"ATI3\r", "ATI3\rATI3\r\r\nCX93001-EIS_V0.2013-V92\r\n\r\nOK\r\n"},
    };
    for (const auto& row : rows) {
        client.Clear();
        client.Send(row.sent);
        ASSERT_TRUE(client.WaitFor(row.back)) << row.sent.constData() << " got " << client.All().toStdString();
        EXPECT_EQ(client.All(), row.back) << row.sent.constData();
    }
}

TEST(ModemSimLine, CallerIdComesBetweenTheFirstAndSecondRing)
{
    TSimOptions o = Options("conexant",
                            "wait 1s\n"
                            "call rings=2 cadence=4s number=0123456789 name=\"Jane Doe\" date=0504 time=2149\n");
    // Scales script time, so the 4 s cadence becomes about 400 ms and the opening wait 100 ms.
    o.timeScale = 0.1;  // one second of script is 100 ms here
    TModemSim sim(std::move(o));
    QSignalSpy finished(&sim, &TModemSim::ScriptFinished);
    TPtyClient client(sim.PortPath());
    Command(client, "ATE0;+VCID=1");
    client.Clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    ASSERT_TRUE(client.WaitFor("RING\r\n\r\nDATE"));
    ASSERT_TRUE(client.WaitFor("NAME = Jane Doe\r\n\r\nRING\r\n"));
    EXPECT_EQ(client.All(),
              "\r\nRING\r\n"
              "\r\nDATE = 0504\r\nTIME = 2149\r\nNMBR = 0123456789\r\nNAME = Jane Doe\r\n"
              "\r\nRING\r\n");
    const qint64 ring1 = client.TimeOf("RING"), cid = client.TimeOf("NAME = Jane Doe\r\n");
    const qint64 ring2 = client.TimeOf("RING", 6);
    // The bound sits below 400 ms to allow for timing slack.
    EXPECT_GE(ring2 - ring1, 350);  // the 4 s cadence, scaled to 400 ms
    EXPECT_GT(cid, ring1);
    EXPECT_LT(cid, ring2);
}

TEST(ModemSimLine, NoCallerIdWithoutVcidAndTightEqualsOnRequest)
{
    // The script starts at once. The first call comes before +VCID=1, so it rings without caller
    // ID.
    TSimOptions o = Options("usr5637", "call rings=2 cadence=200ms number=out-of-area\n"
                                       "wait 500ms\n"
                                       "call rings=2 cadence=200ms number=private equals=spaced\n");
    TModemSim sim(std::move(o));
    QSignalSpy finished(&sim, &TModemSim::ScriptFinished);
    TPtyClient client(sim.PortPath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.All().count("RING") == 2; }, 3000));
    Command(client, "ATE0;+VCID=1");  // only for the second call
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    // equals=spaced puts spaces around '=' for this call, even on this personality.
    ASSERT_TRUE(client.WaitFor("NMBR = P\r\n\r\nRING\r\n"));
    const QByteArray all = client.All();
    EXPECT_FALSE(all.contains("NMBR=O")) << all.constData();
    // Two rings for each of the two calls.
    EXPECT_EQ(all.count("RING"), 4);
}

TEST(ModemSimLine, ATakenCallIsHeardAndAnAbandonedOneIsNot)
{
    // The caller's voice is noise and then silence. The long wait keeps the script from ending
    // while the test runs.
    TSimOptions o = Options("demo",
                            "call rings=1 cadence=100ms number=555 voice=noise:0.5@100ms,silence\n"
                            "wait 60s\n");
    TModemSim sim(std::move(o));
    TPtyClient client(sim.PortPath());
    Command(client, "ATE0");
    Command(client, "AT+FCLASS=8;+VSM=1,8000;+VLS=1");
    Command(client, "AT+VRX", "CONNECT\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return VoiceAfterConnect(client).size() >= 4000; }, 5000));
    const QByteArray voice = VoiceAfterConnect(client);
    EXPECT_GT(voice.left(800).count('\x80'), 0);
    // Noise seldom hits the 0x80 silence value, so a few but under 100 of the first 800 bytes are
    // 0x80.
    EXPECT_LT(voice.left(800).count('\x80'), 100);            // speech (noise) first
    EXPECT_EQ(voice.mid(900, 2000), QByteArray(2000, '\x80'));  // then silence
    client.Send(QByteArray("\x10!", 2));
    ASSERT_TRUE(client.WaitFor(QByteArray("\x10\x03\r\nOK\r\n", 7)));

    // Once heard, the call is over: the line is silent.
    client.Clear();
    Command(client, "AT+VRX", "CONNECT\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return VoiceAfterConnect(client).size() >= 1000; }, 5000));
    // A second reception after the call was heard gets only silence.
    EXPECT_EQ(VoiceAfterConnect(client).left(1000), QByteArray(1000, '\x80'));
}

TEST(ModemSimLine, RingsStopWhenTheComputerTakesTheLineAndDleRingInVoiceMode)
{
    // The call is scripted to ring 10 times and be abandoned.
    TSimOptions o = Options("conexant", "wait 300ms\ncall rings=10 cadence=150ms answer=abandoned\n");
    TModemSim sim(std::move(o));
    QSignalSpy finished(&sim, &TModemSim::ScriptFinished);
    TPtyClient client(sim.PortPath());
    Command(client, "ATE0;+FCLASS=8");
    ASSERT_TRUE(client.WaitFor(QByteArray("\x10R", 2)));  // a ring in voice mode
    Command(client, "AT+VLS=1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 3000));
    // Taking the line with +VLS=1 stops the rings before all 10 arrive.
    EXPECT_LT(client.All().count(QByteArray("\x10R", 2)), 10);
    // In voice class no ring is sent as text.
    EXPECT_FALSE(client.All().contains("RING"));
}

TEST(ModemSimLine, FaultsOnChosenCommands)
{
    TSimOptions o = Options("conexant");
    o.faults.Add(ParseFault(TFault::Kind::NoReply, "ATI3"));
    o.faults.Add(ParseFault(TFault::Kind::Error, "AT+VLS=1"));
    // "@5" adds 5 garbage bytes before the normal reply, as the length check below shows.
    o.faults.Add(ParseFault(TFault::Kind::Garbage, "ATI0@5"));
    o.faults.Add(ParseFault(TFault::Kind::Bytewise, "AT+GMM"));
    // Used for the bytewise fault: one byte every 30 ms.
    o.byteGapMs = 30;
    TModemSim sim(std::move(o));
    TPtyClient client(sim.PortPath());
    Command(client, "ATE0");
    client.Clear();
    client.Send("ATI3\r");
    QTest::qWait(300);
    // With echo off and NoReply set, nothing at all comes back.
    EXPECT_TRUE(client.All().isEmpty());
    Command(client, "AT+FCLASS=8");
    // The lowercase command still hits the Error fault, so matching ignores case.
    Command(client, "at+vls=1", "ERROR\r\n");
    EXPECT_EQ(sim.Interpreter().State().vls, 0);  // refused, not carried out
    client.Clear();
    Command(client, "ATI0");
    // The normal reply "\r\n56000\r\n\r\nOK\r\n" is 15 bytes, and the 5 garbage bytes come first.
    EXPECT_EQ(client.All().size(), 5 + 15);
    EXPECT_TRUE(client.All().endsWith("\r\n56000\r\n\r\nOK\r\n"));
    client.Clear();
    Command(client, "AT+GMM");
    EXPECT_EQ(client.All(), "\r\nV90\r\n\r\nOK\r\n");
    // The 13 bytes arrive in at least 6 separate pieces because of the gap.
    EXPECT_GE(client.Arrivals().size(), 6);  // one byte at a time
}

TEST(ModemSimLine, ClosingThePortHangsUpAndResets)
{
    TModemSim sim(Options("conexant"));
    {
        TPtyClient client(sim.PortPath());
        Command(client, "ATE0;+FCLASS=8;+VSM=1;+VLS=1");
        Command(client, "AT+VRX", "CONNECT\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.Receiving(); }, 1000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.Receiving(); }, 3000));
    // Closing hangs up the line as well as stopping reception.
    EXPECT_FALSE(sim.Interpreter().State().LineOffHook());
    TPtyClient again(sim.PortPath());
    Command(again, "AT");
    EXPECT_EQ(again.All(), "AT\r\r\nOK\r\n");  // echo is back: the modem was reset
}

TEST(ModemSimLine, TheDeviceVanishesOnACommandAndTheLinkGoes)
{
    QTemporaryDir dir;
    TSimOptions o = Options("conexant");
    // The port path is a symlink to the pseudo-terminal, so its target is the device path.
    o.linkPath = dir.filePath("modem");
    o.faults.Add(ParseFault(TFault::Kind::Vanish, "AT+VLS=1"));
    TModemSim sim(std::move(o));
    QSignalSpy vanished(&sim, &TModemSim::Vanished);
    EXPECT_EQ(sim.PortPath(), dir.filePath("modem"));
    EXPECT_EQ(QFileInfo(sim.PortPath()).symLinkTarget(), sim.DevicePath());
    TPtyClient client(sim.PortPath());
    Command(client, "AT");
    client.Send("AT+VLS=1\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return vanished.count() == 1; }, 3000));
    EXPECT_TRUE(sim.HasVanished());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("modem")));
    // exists() follows the link and is false for a dangling one, so isSymLink() shows the link
    // itself is gone.
    EXPECT_FALSE(QFileInfo(dir.filePath("modem")).isSymLink());
}

}  // namespace
