// The 128-byte format block: defaults, equality over every byte, the extra
// size rule, format files and the user's choice.

#include "AudioTestSupport.h"

#include "audio/AcmErrors.h"
#include "audio/WaveFormat.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHome.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QFile>

#include <gtest/gtest.h>

using namespace qvr;

// The 18 header bytes are followed by 110 zero bytes, 128 in all. Two new blocks, and the default
// block, must be equal.
TEST(WaveFormat, ANewBlockIsTheDefaultBlockAndEqualsAnotherNewOne)
{
    const TdeWaveFormat a, b;
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a.IsEqual(DefaultBlock()));
    const QByteArray expected = QByteArray::fromHex("01000200112b000022560000020008000000") + QByteArray(110, '\0');
    EXPECT_EQ(a.ToBytes(), expected);
}

// SetDefault rewrites only the 18 header bytes, cbSize among them. Bytes from offset 18 on keep
// their old values even though the extra size becomes 0.
TEST(WaveFormat, SetDefaultWritesTheHeaderFieldsOnly)
{
    TdeWaveFormat f = ImaAdpcmBlock();
    f.WaveFormatEx()[100] = 0x42;
    f.SetDefault();
    EXPECT_EQ(f.FormatTag(), 1);
    EXPECT_EQ(f.Channels(), 2);
    EXPECT_EQ(f.SamplesPerSec(), 11025u);
    EXPECT_EQ(f.AvgBytesPerSec(), 22050u);
    EXPECT_EQ(f.BlockAlign(), 2);
    EXPECT_EQ(f.BitsPerSample(), 8);
    EXPECT_EQ(f.ExtraSize(), 0);
    EXPECT_EQ(f.WaveFormatEx()[18], 0xF9);  // the old extra bytes stay
    EXPECT_EQ(f.WaveFormatEx()[100], 0x42);
}

// IsEqual compares all 128 bytes, including those past the extra bytes, and Assign copies all of
// them.
TEST(WaveFormat, BlocksDifferingOnlyAfterTheirExtraBytesAreNotEqual)
{
    TdeWaveFormat a = ImaAdpcmBlock(), b = ImaAdpcmBlock();
    b.WaveFormatEx()[127] = 1;
    EXPECT_FALSE(a.IsEqual(b));
    b.Assign(a);
    EXPECT_TRUE(a.IsEqual(b));
}

// 110 = 128 − 18 header bytes. A refused SetExtraSize leaves the old value. A stored cbSize above
// 110, as a loaded file can have, still reads back as 110.
TEST(WaveFormat, ExtraSizeIsAtMost110)
{
    TdeWaveFormat f;
    f.SetExtraSize(110);
    EXPECT_EQ(f.ExtraSize(), 110);
    try {
        f.SetExtraSize(111);
        FAIL() << "111 accepted";
    } catch (const EACMError& e) {
        EXPECT_EQ(e.Message(), "The wave format buffer is too small.");
    }
    EXPECT_EQ(f.ExtraSize(), 110);
    f.WaveFormatEx()[16] = 200;  // as loaded from a file
    EXPECT_EQ(f.ExtraSize(), 110);
}

// The modem variant differs from the plain IMA ADPCM block in a block align of 1 and 4000 bytes
// per second.
TEST(WaveFormat, TheRecurringBlocksAreByteExact)
{
    EXPECT_EQ(PlaybackPcmBlock().ToBytes(), QByteArray::fromHex("01000100401f0000401f0000010008000000") + QByteArray(110, '\0'));
    EXPECT_EQ(ImaAdpcmBlock().ToBytes(),
              QByteArray::fromHex("11000100401f0000d70f000000010400" "0200f901") + QByteArray(108, '\0'));
    const TdeWaveFormat modem = ModemImaAdpcmBlock();
    EXPECT_EQ(modem.BlockAlign(), 1);
    EXPECT_EQ(modem.AvgBytesPerSec(), 4000u);
    EXPECT_EQ(modem.Description(), "IMA ADPCM: 8,000 Hz, 4 Bit, Mono, modem stream");
}

// Description is empty both for a tag it does not know and for a known tag whose fields disagree,
// such as a block align of 3 for 8-bit mono.
TEST(WaveFormat, DescriptionNamesTagAndFormatOrIsEmpty)
{
    EXPECT_EQ(FormatDescription(PlaybackPcmBlock()), "PCM: 8,000 Hz, 8 Bit, Mono");
    EXPECT_EQ(FormatDescription(ImaAdpcmBlock()), "IMA ADPCM: 8,000 Hz, 4 Bit, Mono");
    EXPECT_EQ(test::G711(7, 8000, 1).Description(), "G.711 mu-law: 8,000 Hz, 8 Bit, Mono");
    TdeWaveFormat unknown;
    unknown.SetFormatTag(0x55);
    EXPECT_EQ(unknown.Description(), "");
    TdeWaveFormat knownTagBadFormat = PcmBlock(8000, 8, 1);
    knownTagBadFormat.SetBlockAlign(3);
    EXPECT_EQ(knownTagBadFormat.Description(), "");
}

// A short file replaces only its 20 leading bytes. A 200-byte file fills all 128, and a missing
// file throws EFOpenError. Saving to a stream writes the 128 bytes that loading reads back.
TEST(WaveFormat, FormatFilesReplaceAsManyBytesAsTheyHold)
{
    test::TTestHome home(false);
    home.Write(QStringLiteral("short.cpn"), QByteArray(20, '\x33'));
    home.Write(QStringLiteral("long.cpn"), QByteArray(200, '\x44'));
    TdeWaveFormat f;
    const QByteArray before = f.ToBytes();
    f.LoadFromFile(home.File(QStringLiteral("short.cpn")));
    EXPECT_EQ(f.ToBytes(), QByteArray(20, '\x33') + before.mid(20));
    f.LoadFromFile(home.File(QStringLiteral("long.cpn")));
    EXPECT_EQ(f.ToBytes(), QByteArray(128, '\x44'));
    EXPECT_THROW(f.LoadFromFile(home.File(QStringLiteral("missing.cpn"))), EFOpenError);

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    ImaAdpcmBlock().SaveToStream(stream);
    EXPECT_EQ(stream.data(), ImaAdpcmBlock().ToBytes());
    stream.seek(0);
    TdeWaveFormat back;
    back.LoadFromStream(stream);
    EXPECT_TRUE(back.IsEqual(ImaAdpcmBlock()));
}

// The data file shipped with the source must be exactly the 128-byte modem block for 8000 Hz.
TEST(WaveFormat, TheShippedModemFormatFileIsTheModemStreamBlock)
{
    QFile file(QStringLiteral(QVR_SOURCE_DIR "/data/IMA_ADPCM_1.cpn"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 128);
    EXPECT_EQ(bytes, ModemImaAdpcmBlock(8000).ToBytes());
}

// With no handler scripted, the chooser dialog is not accepted, so ChooseFormat returns false and
// the block, stray byte included, stays as it was. Choosing PCM in the tag box and accepting makes
// the block equal the playback PCM block.
TEST(WaveFormat, ACancelledChoiceLeavesTheBlockAndAConfirmedOneReplacesIt)
{
    test::TScriptedPrompts prompts;
    TdeWaveFormat f = ImaAdpcmBlock();
    f.WaveFormatEx()[120] = 9;
    EXPECT_FALSE(f.ChooseFormat(QStringLiteral("Recording format")));
    EXPECT_EQ(f.WaveFormatEx()[120], 9);
    EXPECT_EQ(prompts.Shown.last(), "dialog: FormatChooser");

    prompts.DialogHandlers[QStringLiteral("FormatChooser")] = [](QDialog& dialog) {
        auto* tags = dialog.findChild<QComboBox*>(QStringLiteral("cbFormatTag"));
        tags->setCurrentIndex(tags->findText(QStringLiteral("PCM")));
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(f.ChooseFormat(QStringLiteral("Recording format")));
    EXPECT_TRUE(f.IsEqual(PlaybackPcmBlock()));
}
