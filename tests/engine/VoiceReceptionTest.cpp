/*
 * Drives the engine's voice reception through the fixture's port: chunks arrive, the event loop is
 * pumped, and the tests check the WAV written to an in-memory buffer, the blocks handed to the
 * display callback, the log lines and the stop requests. SetUp opens the port, sets an 8-bit
 * unsigned coding and makes the writer the global WavWriter before any reception begins, and the
 * tests that change the coding rebuild the writer before calling Begin. The cases cover piece
 * sizes, the order of linear samples, removal of DLE shielding and event codes, the ring timer,
 * automatic disconnection on tone or silence, moving an old stored format into the ini, and a bad
 * rate.
 */
#include "EngineFixture.h"

#include "audio/RiffAudioWriter.h"
#include "audio/WaveFormat.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace qvr;

namespace {

// A block of 8000 Hz 8-bit unsigned PCM in the modem's coding.
QByteArray Samples(int count, const std::function<std::uint8_t(int)>& at)
{
    // Builds count bytes, byte i being at(i).
    QByteArray out(count, 0);
    for (int i = 0; i < count; ++i) out[i] = char(at(i));
    return out;
}

QByteArray Tone(int count, double hz = 425)
{
    // Swings 60 around 128, giving bytes from 68 to 188, so a tone never contains 0x10 and needs
    // no shielding.
    return Samples(count, [hz](int i) { return 128 + std::lround(60 * std::sin(2 * std::numbers::pi * hz * i / 8000)); });
}

QByteArray Noise(int count)
{
    // A linear congruential generator with a fixed start gives the same bytes on every run; they
    // may include 0x10, so callers either shield them or replace them.
    std::uint32_t x = 99;
    return Samples(count, [&x](int) {
        x = x * 1664525u + 1013904223u;
        return std::uint8_t(x >> 24);
    });
}

// Shields data bytes the way the modem sends them.
QByteArray Shield(const QByteArray& data)
{
    QByteArray out;
    for (char c : data) {
        out += c;
        if (c == 0x10) out += c;
    }
    return out;
}

class VoiceReception : public test::EngineFixture {
protected:
    void SetUp() override
    {
        Open();
        // Sets the modem's coding and sample format before the writer is built from the
        // recording's output format.
        SetCoding("UNSIGNED PCM", "8", PlaybackPcmBlock());
        settings.RecordConvert.SetFormatOut(PlaybackPcmBlock());
        file_.open(QIODevice::ReadWrite);
        writer_ = std::make_unique<TdeRIFFAudioWriter>(file_);
        writer_->SetFormat(settings.RecordConvert.FormatOut());
        WavWriter = writer_.get();
        // Records every display block and counts every stop request, so tests can check both.
        modem->DisplayData = [this](const TDisp& block) { blocks.push_back(block); };
        modem->StopAction = [this] { ++stops; };
    }
    // The writer is destroyed with the fixture, so the global must not outlive it.
    void TearDown() override { WavWriter = nullptr; }

    // CurCompression is reset in full first, so a cmid from an earlier case cannot carry over.
    void SetCoding(const char* name, const char* bps, const TdeWaveFormat& modemFormat, const char* cmid = "")
    {
        CurCompression = TCompressionRec{};
        CurCompression.Name = name;
        CurCompression.cmid = cmid;
        CurCompression.bps = bps;
        CurCompression.vsr = QStringLiteral("8000");
        home.Ini().WriteBinaryStream("Modem compression", "Bin", modemFormat.ToBytes());
    }

    void Begin()
    {
        modem->BeginReception();
        ASSERT_TRUE(modem->Receiving);
    }
    void Arrive(const QByteArray& chunk)
    {
        port->Feed(chunk);
        Pump(5);
    }
    // The audio in the file so far (after the 44-byte header).
    QByteArray FileAudio() { return file_.data().mid(44); }

    QBuffer file_;
    std::unique_ptr<TdeRIFFAudioWriter> writer_;
    std::vector<TDisp> blocks;
    int stops = 0;
};

TEST_F(VoiceReception, TwoChunkStreamsOfTheirOwnSizes)
{
    Begin();
    // 0x10 bytes are turned into 0x11, so the raw noise needs no shielding and the file must equal
    // the input.
    const QByteArray data = Noise(2048).replace(char(0x10), char(0x11));
    Arrive(data.left(1000));
    EXPECT_TRUE(FileAudio().isEmpty());
    Arrive(data.mid(1000));
    EXPECT_EQ(FileAudio(), data) << "one 2048-byte piece converted";
    ASSERT_EQ(blocks.size(), 1u);
    // Display blocks carry 1536 samples starting at element 1 of the block.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(blocks[0].data() + 1), 1536), data.left(1536));
    // The 2048-byte piece left nothing held for the file, while 2048 - 1536 = 512 bytes wait for
    // the display, the last at index 511.
    EXPECT_EQ(modem->FileChunkLen, -1);
    EXPECT_EQ(modem->DisplayChunkLen, 511) << "512 bytes wait for the display";
    Arrive(QByteArray(100, char(128)));
    // The 100 new bytes are held for the file (last index 99) and added to the display's 512 (612,
    // last index 611).
    EXPECT_EQ(modem->FileChunkLen, 99);
    EXPECT_EQ(modem->DisplayChunkLen, 611);
}

TEST_F(VoiceReception, SignedEightBitSamplesAreFlippedForBothStreams)
{
    for (const char* name : {"SIGNED PCM", "UNSIGNED PCM"}) {
        SetCoding(name, "8", PlaybackPcmBlock());
        file_.buffer().clear();
        file_.seek(0);
        writer_ = std::make_unique<TdeRIFFAudioWriter>(file_);
        writer_->SetFormat(PlaybackPcmBlock());
        WavWriter = writer_.get();
        blocks.clear();
        Begin();
        QByteArray data(2048, 0);
        // Samples alternate 0x00 and 0x80; flipping the top bit under the signed coding swaps them
        // in both the file and the display.
        for (int i = 0; i < 2048; ++i) data[i] = i % 2 ? char(0x80) : char(0x00);
        Arrive(data);
        const bool flipped = QByteArray(name) == "SIGNED PCM";
        const QByteArray audio = FileAudio();
        ASSERT_EQ(audio.size(), 2048) << name;
        EXPECT_EQ(std::uint8_t(audio[0]), flipped ? 0x80 : 0x00) << name;
        EXPECT_EQ(std::uint8_t(audio[1]), flipped ? 0x00 : 0x80) << name;
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0][1], flipped ? 0x80 : 0x00) << name;
        modem->EndReception();
    }
}

// A bare "8-BIT LINEAR": the call's start says how its samples come, the
// file is right from its first sample, and the finding is kept for calls
// whose start says nothing.
TEST_F(VoiceReception, TheStartOfTheCallTellsHowLinearSamplesCome)
{
    // Speech on a line with a little noise, as two's complement.
    QByteArray speech(8192, 0);
    // A 170 Hz sine of amplitude 50 plus a small offset of -2 to 2, stored as signed bytes; wanted
    // flips each top bit, giving the offset binary the file must hold.
    for (int i = 0; i < speech.size(); ++i)
        speech[i] = char(std::lround(50 * std::sin(2 * std::numbers::pi * 170 * i / 8000) + (i * 7 % 5) - 2));
    QByteArray wanted = speech;
    for (char& b : wanted) b = char(b ^ 0x80);
    struct Case {
        const char* name;
        QByteArray line;
        const char* stored;  // LinearSigned8 before the call, "" for none
        QByteArray file;
        const char* storedAfter;
        const char* logLine;
    };
    // A tone overflowing the rails from the first byte tells nothing.
    QByteArray clipped(8192, 0);
    for (int i = 0; i < clipped.size(); ++i)
        clipped[i] = char(std::clamp(std::lround(384 * std::sin(2 * std::numbers::pi * 425 * i / 8000)), -128L, 127L));
    QByteArray clippedFlipped = clipped;
    for (char& b : clippedFlipped) b = char(b ^ 0x80);
    // A judgement stores "1" for signed or "0" for unsigned; when the start tells nothing, the
    // stored finding is used and kept, with unsigned taken when nothing is stored.
    const Case cases[] = {
        {"signed", speech, "", wanted, "1", "Linear voice: two's complement (signed), found from the first quarter second"},
        {"unsigned", wanted, "1", wanted, "0", "Linear voice: offset binary (unsigned), found from the first quarter second"},
        {"unclear after signed calls", clipped, "1", clippedFlipped, "1",
         "Linear voice: the first quarter second does not tell the sample order; read as two's complement (signed) as "
         "before"},
        {"unclear on a first call", clipped, "", clipped, "",
         "Linear voice: the first quarter second does not tell the sample order; read as offset binary (unsigned) as "
         "before"},
    };
    int judged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCoding("UNSIGNED PCM", "8", PlaybackPcmBlock(), "\"8-BIT LINEAR\"");
        // An empty stored value erases the whole section, so no earlier finding remains.
        if (*c.stored) home.Ini().WriteString("Modem", "LinearSigned8", c.stored);
        else home.Ini().EraseSection("Modem");
        file_.buffer().clear();
        file_.seek(0);
        writer_ = std::make_unique<TdeRIFFAudioWriter>(file_);
        writer_->SetFormat(PlaybackPcmBlock());
        WavWriter = writer_.get();
        blocks.clear();
        Begin();
        // 1999 samples are one short of a quarter second at 8000 Hz (2000), so nothing has been
        // judged or shown yet.
        Arrive(Shield(c.line.left(1999)));
        EXPECT_TRUE(blocks.empty()) << "held until the order is known";
        Arrive(Shield(c.line.mid(1999)));
        // 8192 bytes are four whole 2048-byte pieces, so the file holds all of the call.
        EXPECT_EQ(FileAudio(), c.file.left(8192 / 2048 * 2048));
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(blocks[0].data() + 1), 1536), c.file.left(1536));
        EXPECT_EQ(home.Ini().ReadString("Modem", "LinearSigned8", ""), c.storedAfter);
        EXPECT_EQ(monitor.Lines().filter("Linear voice").size(), ++judged) << "one line a call";
        EXPECT_EQ(monitor.Lines().filter("Linear voice").last(), c.logLine);
        modem->EndReception();
    }
}

// 16-bit linear samples come as two's complement unless the name says
// otherwise: offset binary has its high byte's sign bit flipped.
TEST_F(VoiceReception, SixteenBitOffsetBinaryIsTurnedIntoTwosComplement)
{
    TdeWaveFormat sixteen = PlaybackPcmBlock();
    sixteen.SetBitsPerSample(16);
    sixteen.SetBlockAlign(2);
    sixteen.SetAvgBytesPerSec(16000);
    settings.RecordConvert.SetFormatOut(sixteen);
    writer_->SetFormat(sixteen);
    QByteArray data;
    for (int i = 0; i < 2048; ++i) {
        // Offset binary around 0x8000 with amplitude 9000; wanted flips the sign bit of each high
        // byte, which sits at the odd offsets in little-endian order.
        const auto v = static_cast<std::uint16_t>(0x8000 + std::lround(9000 * std::sin(2 * std::numbers::pi * 300 * i / 8000)));
        data += char(v & 0xFF);
        data += char(v >> 8);
    }
    QByteArray wanted = data;
    for (int i = 1; i < wanted.size(); i += 2) wanted[i] = char(wanted[i] ^ 0x80);
    for (const char* cmid : {"16-BIT UNSIGNED LINEAR", "\"16-BIT LINEAR\""}) {
        SCOPED_TRACE(cmid);
        // The first as stated, the second found from the start.
        SetCoding("UNSIGNED PCM", "16", sixteen, cmid);
        file_.buffer().clear();
        file_.seek(0);
        writer_ = std::make_unique<TdeRIFFAudioWriter>(file_);
        writer_->SetFormat(sixteen);
        WavWriter = writer_.get();
        Begin();
        Arrive(Shield(data));
        // Whether the order comes from the name or from the start of the call, the file ends up
        // the same in two's complement.
        EXPECT_EQ(FileAudio(), wanted);
        modem->EndReception();
    }
}

TEST_F(VoiceReception, ShieldedBytesAndEventCodesNeverBecomeSamples)
{
    SetCoding("SIGNED PCM", "16", [] {
        TdeWaveFormat f = PlaybackPcmBlock();
        f.SetBitsPerSample(16);
        f.SetBlockAlign(2);
        f.SetAvgBytesPerSec(16000);
        return f;
    }());
    settings.RecordConvert.SetFormatOut(modem->DisplayConvert.FormatOut());  // 8-bit file: samples checkable
    TdeWaveFormat sixteen = PlaybackPcmBlock();
    sixteen.SetBitsPerSample(16);
    sixteen.SetBlockAlign(2);
    sixteen.SetAvgBytesPerSec(16000);
    settings.RecordConvert.SetFormatOut(sixteen);
    writer_->SetFormat(sixteen);
    Begin();
    // 16-bit samples full of 0x10 bytes: 0x1010, 0x0010, 0x1000...
    QByteArray data;
    for (int i = 0; i < 1024; ++i) {
        // In each group of three, the first sample has both bytes 0x10, the second only its low
        // byte, and the third a high byte of 0x10 while i is below 256.
        const std::uint16_t v = static_cast<std::uint16_t>((i % 3 == 0) ? 0x1010 : (i % 3 == 1) ? 0x0010 : 0x1000 + i);
        data += char(v & 0xFF);
        data += char(v >> 8);
    }
    QByteArray line = Shield(data);
    // Each group of three samples shields to 10 bytes, so offset 100 falls between groups rather
    // than inside a DLE pair.
    line.insert(100, QByteArray("\x10" "b", 2));  // a busy tone reported in the middle
    // Arrivals that cut a DLE pair in two.
    const qsizetype cut = line.indexOf(QByteArray("\x10\x10")) + 1;
    Arrive(line.left(cut));
    Arrive(line.mid(cut));
    EXPECT_EQ(FileAudio(), data) << "sample-exact";
    EXPECT_TRUE(monitor.Lines().contains("DLE event: b"));
}

TEST_F(VoiceReception, VoiceDataEndsARingTimeOutMeasurement)
{
    // Started as though a ring timeout were being measured; any voice data must stop it.
    modem->timer1.start();
    Begin();
    Arrive(Noise(10));
    EXPECT_FALSE(modem->timer1.isActive());
}

TEST_F(VoiceReception, ASteadyToneEndsAnArmedReceptionAfterTwelveBlocks)
{
    modem->AutoDisconnectArmed = true;
    Begin();
    // Three blocks of noise come before the tone, so the count of periodic blocks starts from the
    // tone.
    Arrive(Shield(Noise(1536 * 3)));
    const QByteArray tone = Tone(1536 * 11);
    Arrive(tone);
    // Eleven tone blocks give a count of 11 and no stop; the twelfth causes the single stop and
    // disarms the test.
    EXPECT_EQ(modem->EndCallCount, 11);
    EXPECT_EQ(stops, 0);
    Arrive(Tone(1536));
    Pump();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(modem->AutoDisconnectArmed);
    EXPECT_EQ(monitor.Lines().count("Periodic signal..."), 12);
    EXPECT_EQ(monitor.Lines().back(), "Disconnect line...");
    Arrive(Tone(1536 * 3));
    Pump();
    EXPECT_EQ(stops, 1) << "the test fires once a reception";
}

TEST_F(VoiceReception, SilenceEndsAnArmedReceptionOnceTheWindowIsFull)
{
    settings.seDiscTime.SetValue(1);  // a window of 5 blocks
    modem->AutoDisconnectArmed = true;
    Begin();
    Arrive(QByteArray(1536 * 5, char(128)));
    EXPECT_EQ(stops, 0);
    EXPECT_FALSE(monitor.Lines().contains("Silence..."));
    // Five silent blocks give neither a verdict nor a stop; the sixth gives both.
    Arrive(QByteArray(1536, char(128)));
    Pump();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(monitor.Lines().contains("Silence..."));
}

TEST_F(VoiceReception, AUserStartedRecordingOnlyLogsTheVerdicts)
{
    settings.seDiscTime.SetValue(1);
    Begin();
    Arrive(QByteArray(1536 * 8, char(128)));
    Pump();
    EXPECT_EQ(stops, 0);
    // Without arming, eight silent blocks give verdicts for blocks six to eight (three log lines)
    // but no stop.
    EXPECT_EQ(monitor.Lines().count("Silence..."), 3);
}

TEST_F(VoiceReception, WithoutTheRecordTraceThereIsNoDisplayAndNoEnd)
{
    // With the record trace off, nothing is displayed and nothing ends the call, even when armed.
    settings.cbRecord = false;
    modem->AutoDisconnectArmed = true;
    Begin();
    Arrive(QByteArray(1536 * 80, char(128)));
    Pump();
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(stops, 0);
    // 1536 × 80 = 122880 bytes make exactly 60 whole 2048-byte pieces, all written to the file.
    EXPECT_EQ(FileAudio().size(), 1536 * 80 / 2048 * 2048);
}

TEST_F(VoiceReception, AnOlderFormatFileReplacesTheStoredFormatOnce)
{
    {
        // A format file in the working folder, with no format stored in the ini, must be moved
        // into the ini, together with a description, and then deleted.
        QFile seed(QDir::current().filePath("ModemCompression.cpn"));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(PlaybackPcmBlock().ToBytes());
    }
    home.Ini().EraseSection("Modem compression");
    Begin();
    EXPECT_FALSE(QFile::exists("ModemCompression.cpn"));
    QByteArray stored;
    home.Ini().ReadBinaryStream("Modem compression", "Bin", stored);
    EXPECT_EQ(stored, PlaybackPcmBlock().ToBytes());
    EXPECT_FALSE(home.Ini().ReadString("Modem compression", "Desc", "").isEmpty());
}

TEST_F(VoiceReception, ANonNumericRateIsAConversionError)
{
    CurCompression.vsr = QStringLiteral("");
    // An empty rate cannot be converted to a number, so BeginReception throws, and Receiving is
    // still left set.
    EXPECT_THROW(modem->BeginReception(), EConvertError);
    EXPECT_TRUE(modem->Receiving);
}

}  // namespace
