// The codec layer: result codes and their texts, drivers and formats, the
// chooser, and conversion streams.

#include "AudioTestSupport.h"

#include "audio/AcmErrors.h"
#include "audio/CodecCatalogue.h"
#include "audio/acm/Acm.h"
#include "audio/acm/FormatChooser.h"
#include "support/ScriptedPrompts.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

std::vector<HAcmDriverId> Drivers()
{
    std::vector<HAcmDriverId> ids;
    acmDriverEnum([&](HAcmDriverId id, std::uint32_t) { ids.push_back(id); return true; }, 0);
    return ids;
}

// Returns the message of the exception raised for `code`, or a marker text when nothing is thrown,
// so a missing throw shows up as a plain string mismatch in the test.
QString ErrorOf(TMMResult code, const QString& prefix)
{
    try {
        AcmCheck<EACMConversionError>(code, prefix);
    } catch (const EACMConversionError& e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

}  // namespace

// Each code is checked with no prefix and with a prefix, and the prefix is joined to the code's
// text by CR LF; 515 and 9 are not in the layer's list of texts, so they fall back to the generic
// message that names the code.
TEST(AcmCheck, RaisesTheTextOfEachCodeAfterThePrefix)
{
    const std::vector<std::pair<TMMResult, QString>> table = {
        {2, "Bad device ID."},
        {3, "Driver not enabled."},
        {4, "Device already allocated."},
        {5, "The specified handle is invalid."},
        {6, "A suitable driver is not available to provide valid format selections."},
        {7, "The system is unable to allocate resources."},
        {8, "Function not supported."},
        {10, "At least one flag is invalid."},
        {11, "At least one parameter is invalid."},
        {12, "Device handle in use."},
        {32, "The selected audio format is not supported on this machine."},
        {33, "Audio device is still playing."},
        {34, "Cannot perform this action on a header that has not been prepared."},
        {35, "Device is synchronous."},
        {512, "The requested operation cannot be performed."},
        {513, "The conversion stream is already in use."},
        {514, "Cannot perform this action on a header that has not been prepared."},
        {515, "An unexpected error has occurred (code #515)."},
        {9, "An unexpected error has occurred (code #9)."},
    };
    for (const auto& [code, text] : table) {
        EXPECT_EQ(ErrorOf(code, QString()), text) << code;
        EXPECT_EQ(ErrorOf(code, QStringLiteral("Error opening driver.")), "Error opening driver.\r\n" + text) << code;
    }
    // A zero result is success, so nothing is thrown even with a prefix given.
    EXPECT_EQ(ErrorOf(0, QStringLiteral("x")), "(nothing raised)");
    // The template argument picks the exception class raised, and the next check expects the
    // audio-out error to be catchable as the base EACMError.
    EXPECT_THROW(AcmCheck<EACMCodecError>(5), EACMCodecError);
    EXPECT_THROW(AcmCheck<EACMAudioOutError>(5), EACMError);
}

TEST(AcmLayer, ListsItsDriversWithTagNamesAndFormats)
{
    // The test expects exactly four drivers in this order: PCM, IMA ADPCM, mu-law, A-law.
    const auto ids = Drivers();
    ASSERT_EQ(ids.size(), 4u);
    std::vector<std::string> names;
    for (HAcmDriverId id : ids) {
        TAcmDriverDetails details;
        ASSERT_EQ(acmDriverDetailsA(id, details, 0), acm::Ok);
        names.push_back(details.ShortName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PCM", "IMA ADPCM", "G.711 mu-law", "G.711 A-law"}));

    // Tag details are looked up with a null driver, so the layer finds the tag across its drivers;
    // each tag maps to the driver short name checked above.
    for (const auto& [tag, name] : std::vector<std::pair<int, std::string>>{
             {1, "PCM"}, {0x11, "IMA ADPCM"}, {7, "G.711 mu-law"}, {6, "G.711 A-law"}}) {
        TAcmFormatTagDetails details;
        details.FormatTag = static_cast<std::uint32_t>(tag);
        ASSERT_EQ(acmFormatTagDetailsA(nullptr, details, acm::kFormatTagDetailsTag), acm::Ok);
        EXPECT_EQ(details.Name, name);
    }
    TAcmFormatTagDetails unknown;
    unknown.FormatTag = 0x55;
    // A tag that no driver lists gives ErrNotPossible, not an invalid handle.
    EXPECT_EQ(acmFormatTagDetailsA(nullptr, unknown, acm::kFormatTagDetailsTag), acm::ErrNotPossible);
}

TEST(AcmLayer, RefusesHandlesItDidNotGiveOut)
{
    HAcmDriver driver = nullptr;
    ASSERT_EQ(acmDriverOpen(driver, Drivers()[0], 0), acm::Ok);
    ASSERT_EQ(acmDriverClose(driver, 0), acm::Ok);
    // A handle that was already closed is refused instead of being closed twice.
    EXPECT_EQ(acmDriverClose(driver, 0), acm::ErrInvalidHandle);
    std::uint32_t size = 0;
    // The address of a local integer stands in as a stream handle; the layer refuses it because it
    // never handed it out.
    EXPECT_EQ(acmStreamSize(reinterpret_cast<HAcmStream>(&size), 10, size, 0), acm::ErrInvalidHandle);
    EXPECT_EQ(acmStreamClose(nullptr, 0), acm::ErrInvalidHandle);
    TAcmDriverDetails details;
    // A null driver id is refused for driver details, unlike the null driver accepted by the
    // format lookups above.
    EXPECT_EQ(acmDriverDetailsA(nullptr, details, 0), acm::ErrInvalidHandle);
}

TEST(AcmLayer, DescribesKnownBlocksOnly)
{
    // The block is copied so that `Format` can point into writable bytes that live as long as the
    // call. A failed lookup returns "-" so the expectation prints which block was refused.
    auto text = [](const TdeWaveFormat& f) {
        TdeWaveFormat copy(f);
        TAcmFormatDetails d;
        d.Format = copy.WaveFormatEx();
        d.FormatSize = TdeWaveFormat::kSize;
        return acmFormatDetailsA(nullptr, d, acm::kFormatDetailsFormat) == acm::Ok ? d.Text : std::string("-");
    };
    // Rates are written with a thousands separator, as in "8,000 Hz".
    EXPECT_EQ(text(PcmBlock(8000, 8, 1)), "8,000 Hz, 8 Bit, Mono");
    EXPECT_EQ(text(PcmBlock(44100, 16, 2)), "44,100 Hz, 16 Bit, Stereo");
    EXPECT_EQ(text(ImaAdpcmBlock()), "8,000 Hz, 4 Bit, Mono");
    EXPECT_EQ(text(ModemImaAdpcmBlock()), "8,000 Hz, 4 Bit, Mono, modem stream");
    EXPECT_EQ(text(test::G711(7, 11025, 2)), "11,025 Hz, 8 Bit, Stereo");
    TdeWaveFormat odd = PcmBlock(8000, 12, 1);
    // A 12-bit PCM block, a 96,000 Hz rate and an IMA block whose samples-per-block field is out
    // of range are all refused rather than described.
    EXPECT_EQ(text(odd), "-");
    EXPECT_EQ(text(PcmBlock(96000, 16, 1)), "-");
    TdeWaveFormat ima = ImaAdpcmBlock();
    ima.WaveFormatEx()[18] = 0xFA;  // samples per block no longer fits 256 bytes
    EXPECT_EQ(text(ima), "-");
}

TEST(AcmLayer, SuggestsThePcmACodingDecodesTo)
{
    struct Case {
        TdeWaveFormat Source;
        TdeWaveFormat Expected;
    };
    // Each coded block suggests 16-bit PCM at its own rate and channel count, and a PCM source
    // suggests itself unchanged.
    const std::vector<Case> cases = {
        {ImaAdpcmBlock(), PcmBlock(8000, 16, 1)},
        {ModemImaAdpcmBlock(), PcmBlock(8000, 16, 1)},
        {test::G711(6, 22050, 2), PcmBlock(22050, 16, 2)},
        {PcmBlock(11025, 8, 2), PcmBlock(11025, 8, 2)},
    };
    for (const Case& c : cases) {
        TdeWaveFormat out;
        out.LoadFromBytes(QByteArray(128, '\x77'));  // the layer writes a clean block
        // Tag 1 (PCM) is set in the output block to ask for a PCM suggestion. The 128-byte span
        // gives the layer room to write the whole block.
        out.SetFormatTag(1);
        ASSERT_EQ(acmFormatSuggest(nullptr, c.Source.Bytes(), {out.WaveFormatEx(), 128}, acm::kFormatSuggestTag), acm::Ok);
        EXPECT_TRUE(out.IsEqual(c.Expected)) << c.Source.Description().toStdString();
    }
    TdeWaveFormat unknown = PcmBlock(8000, 8, 1);
    unknown.SetFormatTag(0x55);
    TdeWaveFormat out;
    // A source tag that no driver knows cannot be suggested for.
    EXPECT_EQ(acmFormatSuggest(nullptr, unknown.Bytes(), {out.WaveFormatEx(), 128}, acm::kFormatSuggestTag),
              acm::ErrNotPossible);
}

TEST(AcmLayer, OpensStreamsOnlyBetweenFormatsADriverJoins)
{
    auto possible = [](const TdeWaveFormat& a, const TdeWaveFormat& b) {
        // The query flag with a null stream pointer only asks whether the pair can be joined; no
        // stream is created.
        return acmStreamOpen(nullptr, nullptr, a.Bytes(), b.Bytes(), acm::kStreamOpenQuery) == acm::Ok;
    };
    EXPECT_TRUE(possible(ImaAdpcmBlock(), PcmBlock(8000, 8, 1)));
    EXPECT_TRUE(possible(PcmBlock(8000, 16, 1), ImaAdpcmBlock()));
    EXPECT_TRUE(possible(ModemImaAdpcmBlock(), PcmBlock(8000, 8, 1)));
    // PCM to PCM may change the rate, the channel count and the sample width, while a codec pair
    // may not.
    EXPECT_TRUE(possible(PcmBlock(11025, 8, 2), PcmBlock(8000, 16, 1)));
    EXPECT_TRUE(possible(ImaAdpcmBlock(), ImaAdpcmBlock()));
    EXPECT_FALSE(possible(ImaAdpcmBlock(), PcmBlock(11025, 8, 1)));       // a codec keeps rate and channels
    EXPECT_FALSE(possible(PcmBlock(8000, 16, 1), ModemImaAdpcmBlock()));  // the modem stream is never written
    EXPECT_FALSE(possible(ModemImaAdpcmBlock(), ModemImaAdpcmBlock()));
    // mu-law and A-law are not joined to each other directly, only each to PCM.
    EXPECT_FALSE(possible(test::G711(7, 8000, 1), test::G711(6, 8000, 1)));
    // Without the query flag a stream pointer is required, so a null one is an invalid parameter.
    EXPECT_EQ(acmStreamOpen(nullptr, nullptr, PcmBlock(8000, 8, 1).Bytes(), PcmBlock(8000, 8, 1).Bytes(), 0), acm::ErrInvalidParam);
}

TEST(AcmLayer, ConvertsWholeBlocksThroughAPreparedHeaderOnly)
{
    HAcmStream stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, ImaAdpcmBlock().Bytes(), PcmBlock(8000, 8, 1).Bytes(), 0), acm::Ok);
    std::uint32_t size = 0;
    // The IMA source block here is 256 bytes, decoding to 505 samples, which become 505 bytes of
    // 8-bit PCM. So 1000 source bytes hold 3 whole blocks and give 3 × 505 = 1515 bytes, while 255
    // bytes hold no whole block and give 0.
    ASSERT_EQ(acmStreamSize(stream, 1000, size, acm::kStreamSizeSource), acm::Ok);
    EXPECT_EQ(size, 3u * 505);
    ASSERT_EQ(acmStreamSize(stream, 255, size, acm::kStreamSizeSource), acm::Ok);
    EXPECT_EQ(size, 0u);

    std::vector<std::uint8_t> src(1000, 0x11), dst(3 * 505);
    TAcmStreamHeader header;
    header.Src = src.data();
    header.SrcLength = 1000;
    header.Dst = dst.data();
    header.DstLength = static_cast<std::uint32_t>(dst.size());
    // Converting or unpreparing a header that was never prepared fails with ErrStreamUnprepared.
    EXPECT_EQ(acmStreamConvert(stream, header, acm::kStreamConvertBlockAlign), acm::ErrStreamUnprepared);
    EXPECT_EQ(acmStreamUnprepareHeader(stream, header, 0), acm::ErrStreamUnprepared);
    ASSERT_EQ(acmStreamPrepareHeader(stream, header, 0), acm::Ok);
    ASSERT_EQ(acmStreamConvert(stream, header, acm::kStreamConvertBlockAlign), acm::Ok);
    // With block alignment, only the 3 whole blocks (3 × 256 = 768 bytes) are used. The remaining
    // 232 bytes are left for the next call.
    EXPECT_EQ(header.SrcLengthUsed, 768u);
    EXPECT_EQ(header.DstLengthUsed, 1515u);
    header.SrcLength = 1001;  // beyond what was prepared
    // Preparing fixes the source length, so a later, larger SrcLength is refused.
    EXPECT_EQ(acmStreamConvert(stream, header, 0), acm::ErrInvalidParam);
    EXPECT_EQ(acmStreamUnprepareHeader(stream, header, 0), acm::Ok);
    EXPECT_EQ(acmStreamReset(stream, 0), acm::Ok);
    EXPECT_EQ(acmStreamClose(stream, 0), acm::Ok);
    EXPECT_EQ(acmStreamClose(stream, 0), acm::ErrInvalidHandle);
}

// Half a stereo frame waits for its other half in both directions of
// G.711, however much room the destination has: the layer converts whole
// blocks only.
TEST(AcmLayer, G711TakesWholeStereoFramesOnly)
{
    // InFrame and OutFrame are one stereo frame in bytes on each side. An 8-bit G.711 frame is 2
    // bytes; it becomes 4 bytes of 16-bit PCM or 2 bytes of 8-bit PCM.
    const struct {
        TdeWaveFormat In, Out;
        std::uint32_t InFrame, OutFrame;
    } cases[] = {
        {test::G711(7, 8000, 2), PcmBlock(8000, 16, 2), 2, 4},
        {test::G711(6, 8000, 2), PcmBlock(8000, 8, 2), 2, 2},
        {PcmBlock(8000, 16, 2), test::G711(7, 8000, 2), 4, 2},
        {PcmBlock(8000, 8, 2), test::G711(6, 8000, 2), 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In.Description().toStdString() + " to " + c.Out.Description().toStdString());
        HAcmStream stream = nullptr;
        ASSERT_EQ(acmStreamOpen(&stream, nullptr, c.In.Bytes(), c.Out.Bytes(), 0), acm::Ok);
        // One and a half frames are given. For mu-law to 16-bit that is 2 + 1 = 3 bytes, of which
        // only 2 convert, to 4 bytes, and the last byte is left over.
        const std::uint32_t given = c.InFrame + c.InFrame / 2;
        std::uint32_t size = 0;
        ASSERT_EQ(acmStreamSize(stream, given, size, acm::kStreamSizeSource), acm::Ok);
        EXPECT_EQ(size, c.OutFrame);

        // The destination is four frames long, so lack of room is not what stops the half frame.
        std::vector<std::uint8_t> src(given, 0x55), dst(4 * c.OutFrame);
        TAcmStreamHeader header;
        header.Src = src.data();
        header.SrcLength = given;
        header.Dst = dst.data();
        header.DstLength = static_cast<std::uint32_t>(dst.size());
        ASSERT_EQ(acmStreamPrepareHeader(stream, header, 0), acm::Ok);
        ASSERT_EQ(acmStreamConvert(stream, header, acm::kStreamConvertBlockAlign), acm::Ok);
        EXPECT_EQ(header.SrcLengthUsed, c.InFrame);
        EXPECT_EQ(header.DstLengthUsed, c.OutFrame);
        EXPECT_EQ(acmStreamUnprepareHeader(stream, header, 0), acm::Ok);
        EXPECT_EQ(acmStreamClose(stream, 0), acm::Ok);
    }
}

TEST(FormatChooser, CancelReturnsTheCancelledCodeAndOkTheSelectedFormat)
{
    test::TScriptedPrompts prompts;
    TdeWaveFormat current = ImaAdpcmBlock();
    TAcmFormatChoose choose;
    choose.Format = current.WaveFormatEx();
    choose.FormatSize = 128;
    // Before any dialog handler is set, the chooser returns ErrCancelled and the caller's block
    // keeps its bytes.
    EXPECT_EQ(acmFormatChooseA(choose), acm::ErrCancelled);
    EXPECT_TRUE(current.IsEqual(ImaAdpcmBlock()));

    QString openedOn;
    // The handler records what the dialog opened on and then picks A-law at 8,000 Hz mono. Because
    // `choose.Format` points into `current`, accepting writes the choice straight into it.
    prompts.DialogHandlers[QStringLiteral("FormatChooser")] = [&](QDialog& dialog) {
        auto* tags = dialog.findChild<QComboBox*>(QStringLiteral("cbFormatTag"));
        auto* formats = dialog.findChild<QComboBox*>(QStringLiteral("cbFormat"));
        openedOn = tags->currentText() + ": " + formats->currentText();
        tags->setCurrentIndex(tags->findText(QStringLiteral("G.711 A-law")));
        formats->setCurrentIndex(formats->findText(QStringLiteral("8,000 Hz, 8 Bit, Mono")));
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(acmFormatChooseA(choose), acm::Ok);
    EXPECT_EQ(openedOn, "IMA ADPCM: 8,000 Hz, 4 Bit, Mono");
    EXPECT_TRUE(current.IsEqual(test::G711(6, 8000, 1)));
}

TEST(FormatChooser, OpensOnAFormatItsListsDoNotOffer)
{
    test::TScriptedPrompts prompts;
    QString openedOn;
    // The modem IMA block is not one the lists offer, yet the format box still opens showing its
    // description. Accepting without a change leaves the block as it was.
    prompts.DialogHandlers[QStringLiteral("FormatChooser")] = [&](QDialog& dialog) {
        openedOn = dialog.findChild<QComboBox*>(QStringLiteral("cbFormat"))->currentText();
        return int(QDialog::Accepted);
    };
    TdeWaveFormat modem = ModemImaAdpcmBlock();
    TAcmFormatChoose choose;
    choose.Format = modem.WaveFormatEx();
    choose.FormatSize = 128;
    ASSERT_EQ(acmFormatChooseA(choose), acm::Ok);
    EXPECT_EQ(openedOn, "8,000 Hz, 4 Bit, Mono, modem stream");
    EXPECT_TRUE(modem.IsEqual(ModemImaAdpcmBlock()));
}

TEST(CodecCatalogue, IsBuiltOnceOnFirstUseAndListsEachDriversFormats)
{
    // A generation of 0 means no test in this process has built the catalogue yet, so this first
    // CodecCount builds it and moves the counter by one; otherwise the counter stays put.
    const int before = CodecListGeneration();
    const int count = CodecCount();
    const int after = CodecListGeneration();
    // Built by the first use in this process, never again by a later one.
    EXPECT_EQ(after - before, before == 0 ? 1 : 0) << "generation before: " << before;
    EXPECT_EQ(CodecCount(), count);
    EXPECT_EQ(CodecListGeneration(), after);  // not rebuilt
    ASSERT_EQ(count, 4);

    const TdeCodec& pcm = CodecByIndex(0);
    // The PCM codec lists 20 formats, indexed 0 to 19, so index 20 below throws std::out_of_range.
    EXPECT_EQ(pcm.FormatCount(), 20);
    TCodecFormatInfo info;
    pcm.FormatByIndex(0, info);
    EXPECT_EQ(info.Name, "8,000 Hz, 8 Bit, Mono");
    EXPECT_TRUE(info.Format->IsEqual(PcmBlock(8000, 8, 1)));
    const TdeCodec& ima = CodecByIndex(1);
    // The largest IMA format block is 20 bytes, of which 2 are extra bytes after the common
    // header.
    EXPECT_EQ(ima.MaxFormatSize(), 20u);
    EXPECT_EQ(ima.MaxExtraSize(), 2u);
    ima.FormatByIndex(0, info);
    EXPECT_TRUE(info.Format->IsEqual(ImaAdpcmBlock()));
    EXPECT_THROW(pcm.FormatByIndex(20, info), std::out_of_range);
    EXPECT_THROW(CodecByIndex(4), std::out_of_range);

    // An explicit refresh rebuilds the list, moving the generation by one, and the same four
    // codecs come back.
    RefreshCodecs();
    EXPECT_EQ(CodecListGeneration(), after + 1);
    EXPECT_EQ(CodecCount(), 4);
}
