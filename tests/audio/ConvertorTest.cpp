// The converter: chains through PCM, the fixed buffers, state rules and the
// audio subject/observer delegates.

#include "AudioTestSupport.h"

#include "audio/AcmErrors.h"
#include "audio/AudioConvertor.h"
#include "audio/FpuMask.h"
#include "audio/codecs/ImaAdpcm.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>

using namespace qvr;
using qvr::test::G711;

namespace {

// Gathers every converted piece the converter reports and counts the reports. The handler captures
// this, so the collector must outlive the conversions.
struct TCollector {
    std::vector<std::uint8_t> Bytes;
    int Calls = 0;

    void Attach(TdeAudioConvertor& c)
    {
        c.OnAudioConverted = [this](TdeAudioConvertor&, std::span<const std::uint8_t> audio) {
            Bytes.insert(Bytes.end(), audio.begin(), audio.end());
            ++Calls;
        };
    }
};

// Returns the message of an EACMConversionError thrown by action, or a marker string when none is
// thrown. Any other exception passes through.
QString ConversionError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EACMConversionError& e) {
        return e.Message();
    }
    return QStringLiteral("(no EACMConversionError)");
}

std::vector<std::uint8_t> Ramp(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    // A sine of amplitude 100 around 128 with a period of about 126 samples.
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(128 + 100 * std::sin(static_cast<double>(i) * 0.05));
    return v;
}

}  // namespace

TEST(Convertor, EqualFormatsPassTheBytesThroughOneStage)
{
    TdeAudioConvertor c;
    c.SetFormatIn(PlaybackPcmBlock());
    c.SetFormatOut(PlaybackPcmBlock());
    TCollector out;
    out.Attach(c);
    c.Open();
    // Equal formats still get one stage, which copies the input through unchanged.
    EXPECT_EQ(c.StageCount(), 1);
    const auto input = Ramp(777);
    c.Convert(input);
    EXPECT_EQ(out.Bytes, input);
    EXPECT_EQ(c.LastOutput().size(), 777u);
}

TEST(Convertor, ImaAdpcmInThousandBytePiecesGivesWholeBlocksAndHoldsTheRest)
{
    TdeAudioConvertor c;
    c.SetFormatIn(ImaAdpcmBlock());
    c.SetFormatOut(PlaybackPcmBlock());
    TCollector out;
    out.Attach(c);
    c.Open();
    ASSERT_EQ(c.StageCount(), 1);
    // The output is 8-bit mono, 505 bytes per 256-byte block. 1000 bytes hold three blocks (768),
    // giving 1515 and leaving 232 held. The capacity is 3 * 1000.
    c.Convert(std::vector<std::uint8_t>(1000, 0x00));
    EXPECT_EQ(out.Bytes.size(), 1515u);
    EXPECT_EQ(c.Stage(0).BytesHeld(), 232);
    EXPECT_EQ(c.Stage(0).SourceCapacity(), 3000);
    c.Convert(std::vector<std::uint8_t>(1000, 0x00));  // 1232 held: 4 blocks
    EXPECT_EQ(out.Bytes.size(), 1515u + 4 * 505);
    // 232 + 1000 = 1232 bytes hold four blocks (1024), leaving 208.
    EXPECT_EQ(c.Stage(0).BytesHeld(), 208);
    c.Flush();  // an incomplete block is not owed
    EXPECT_EQ(out.Bytes.size(), 1515u + 4 * 505);
}

TEST(Convertor, EightBitPcmEncodesToImaAdpcmBlocksAndCloseDropsTheRest)
{
    TdeAudioConvertor c;
    c.SetFormatIn(PlaybackPcmBlock());
    c.SetFormatOut(ImaAdpcmBlock());
    TCollector out;
    out.Attach(c);
    c.Open();
    ASSERT_EQ(c.StageCount(), 1);
    c.Convert(Ramp(2048));
    // 2048 one-byte samples fill four blocks of 505 (2020), coded as 4 * 256 = 1024 bytes, and 28
    // samples wait.
    EXPECT_EQ(out.Bytes.size(), 1024u);
    EXPECT_EQ(c.Stage(0).BytesHeld(), 28);
    c.Close();
    // Close removes the stages, and with them the 28 held bytes.
    EXPECT_EQ(c.StageCount(), 0);
    c.Open();
    c.Convert(Ramp(1992));  // with the 28 bytes kept this would be four blocks
    // 1992 bytes alone make three blocks (1515), so only 768 more bytes come out.
    EXPECT_EQ(out.Bytes.size(), 1024u + 768);
}

TEST(Convertor, LessThanABlockPreparesNothingUntilABlockIsHeld)
{
    TdeAudioConvertor c;
    c.SetFormatIn(ImaAdpcmBlock());
    c.SetFormatOut(PlaybackPcmBlock());
    TCollector out;
    out.Attach(c);
    c.Open();
    c.Convert(std::vector<std::uint8_t>(100, 0));
    // 100 bytes is less than a 256-byte block, so nothing is emitted and the stage is not yet
    // prepared.
    EXPECT_EQ(out.Calls, 0);
    EXPECT_FALSE(c.Stage(0).Prepared());
    c.Convert(std::vector<std::uint8_t>(200, 0));
    EXPECT_TRUE(c.Stage(0).Prepared());
    // The capacity is three times the 300 bytes held when the stage first had a whole block, not
    // three times the 200 just given.
    EXPECT_EQ(c.Stage(0).SourceCapacity(), 900);
    EXPECT_EQ(out.Bytes.size(), 505u);
}

TEST(Convertor, TheFirstUsefulPieceFixesTheCapacityAtThreeTimesItsSize)
{
    TdeAudioConvertor c;
    c.SetFormatIn(PlaybackPcmBlock());
    c.SetFormatOut(PlaybackPcmBlock());
    TCollector out;
    out.Attach(c);
    c.Open();
    c.Convert(Ramp(100));
    // The first piece fixes the capacity at 3 * 100.
    EXPECT_EQ(c.Stage(0).SourceCapacity(), 300);
    // 400 bytes exceed the 300 capacity, so the call throws and emits nothing.
    EXPECT_EQ(ConversionError([&] { c.Convert(Ramp(400)); }), "Audio is too large to fit into conversion buffer");
    EXPECT_EQ(out.Bytes.size(), 100u);  // the 400 bytes are lost
    // Exactly 300 bytes still fit.
    c.Convert(Ramp(300));
    EXPECT_EQ(out.Bytes.size(), 400u);
}

TEST(Convertor, StateRules)
{
    TdeAudioConvertor c;
    // Before activation, Convert and Close both fail with the not-active message.
    EXPECT_EQ(ConversionError([&] { c.Convert(Ramp(10)); }), "Cannot perform this action while not active.");
    EXPECT_EQ(ConversionError([&] { c.Close(); }), "Cannot perform this action while not active.");
    c.SetActive(true);
    EXPECT_TRUE(c.Active());
    c.SetActive(true);  // no change, no error
    // Once active, Open and SetRequestRealTime are refused; they work again after deactivation.
    EXPECT_EQ(ConversionError([&] { c.Open(); }), "Cannot perform this action while active.");
    EXPECT_EQ(ConversionError([&] { c.SetRequestRealTime(true); }), "Cannot perform this action while active.");
    c.SetActive(false);
    c.SetRequestRealTime(true);
    EXPECT_TRUE(c.RequestRealTime());

    // A single stage reports a second Open as a plain EACMError. The first handler fails the test
    // if the conversion error arrives instead.
    TMiniConvertor stage(PlaybackPcmBlock(), PlaybackPcmBlock());
    stage.Open(false);
    try {
        stage.Open(false);
        FAIL();
    } catch (const EACMConversionError&) {
        FAIL() << "a stage reports this as EACMError";
    } catch (const EACMError& e) {
        EXPECT_EQ(e.Message(), "Cannot perform this action while active.");
    }
}

TEST(Convertor, FormatsWithoutAPathFailOnOpenAndLeaveNothingOpen)
{
    TdeAudioConvertor c;
    c.SetFormatIn(PlaybackPcmBlock());
    c.SetFormatOut(ModemImaAdpcmBlock());  // the modem stream is never written
    EXPECT_EQ(ConversionError([&] { c.Open(); }), "Conversion not possible.");
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(c.StageCount(), 0);

    TdeWaveFormat unknown = PlaybackPcmBlock();
    // An unknown input tag fails with a different message, and no chain formats are left behind.
    unknown.SetFormatTag(0x55);
    c.SetFormatIn(unknown);
    EXPECT_EQ(ConversionError([&] { c.Open(); }), "The requested operation cannot be performed.");
    EXPECT_EQ(c.StageCount(), 0);
    EXPECT_EQ(c.ChainFormatCount(), 0);
}

TEST(Convertor, ChainsGoThroughThePcmTheCodecsSuggest)
{
    struct Case {
        TdeWaveFormat In, Out;
        std::vector<TdeWaveFormat> Chain;
    };
    const std::vector<Case> cases = {
        {ImaAdpcmBlock(), PcmBlock(11025, 8, 2), {ImaAdpcmBlock(), PcmBlock(8000, 16, 1), PcmBlock(11025, 8, 2)}},
        {PcmBlock(11025, 8, 2), ImaAdpcmBlock(), {PcmBlock(11025, 8, 2), PcmBlock(8000, 16, 1), ImaAdpcmBlock()}},
        {G711(7, 8000, 1), G711(6, 11025, 1), {G711(7, 8000, 1), PcmBlock(8000, 16, 1), PcmBlock(11025, 16, 1), G711(6, 11025, 1)}},
        {ModemImaAdpcmBlock(), ImaAdpcmBlock(), {ModemImaAdpcmBlock(), PcmBlock(8000, 16, 1), ImaAdpcmBlock()}},
        {ModemImaAdpcmBlock(), PlaybackPcmBlock(), {ModemImaAdpcmBlock(), PlaybackPcmBlock()}},
    };
    // Each pair must yield exactly the listed formats. Codecs go through 8000 Hz 16-bit mono PCM,
    // with an extra PCM step when the rates differ, while the modem stream reaches playback PCM in
    // one stage.
    for (const Case& k : cases) {
        TdeAudioConvertor c;
        c.SetFormatIn(k.In);
        c.SetFormatOut(k.Out);
        c.Open();
        ASSERT_EQ(c.ChainFormatCount(), static_cast<int>(k.Chain.size())) << k.In.Description().toStdString();
        for (int i = 0; i < c.ChainFormatCount(); ++i)
            EXPECT_TRUE(c.ChainFormat(i).IsEqual(k.Chain[static_cast<std::size_t>(i)]))
                << k.In.Description().toStdString() << " step " << i << ": " << c.ChainFormat(i).Description().toStdString();
        // The stages join consecutive chain formats, so there is one fewer stage than formats.
        EXPECT_EQ(c.StageCount(), c.ChainFormatCount() - 1);
    }
}

TEST(Convertor, ResamplingKeepsTheDurationAndTheTone)
{
    // One second of a 400 Hz tone at 11025 Hz stereo 8-bit becomes one
    // second at 8000 Hz mono with the same tone, less what the resampler
    // still holds (its filter and block delay, never flushed).
    std::vector<std::uint8_t> in(11025 * 2);
    // Both stereo channels carry the same tone, so mixing down to mono keeps it.
    for (std::size_t i = 0; i < 11025; ++i)
        in[2 * i] = in[2 * i + 1] = static_cast<std::uint8_t>(std::lround(128 + 100 * std::sin(2 * M_PI * 400 * double(i) / 11025)));
    // ConvertAll feeds pieces of 2048 bytes, ten full ones and a last one of 1570, with no final
    // flush.
    const auto out = test::ConvertAll(PcmBlock(11025, 8, 2), PlaybackPcmBlock(), in, 2048);
    EXPECT_LE(out.size(), 8000u);
    EXPECT_GT(out.size(), 6800u);
    // Flushed at the end, the whole second comes out.
    TdeAudioConvertor c;
    c.SetFormatIn(PcmBlock(11025, 8, 2));
    c.SetFormatOut(PlaybackPcmBlock());
    std::vector<std::uint8_t> flushed;
    c.OnAudioConverted = [&](TdeAudioConvertor&, std::span<const std::uint8_t> a) { flushed.insert(flushed.end(), a.begin(), a.end()); };
    c.Open();
    for (std::size_t at = 0; at < in.size(); at += 2048) c.Convert(std::span(in).subspan(at, std::min<std::size_t>(2048, in.size() - at)));
    c.Flush();
    // Flushing releases what the resampler holds, giving 8000 samples to within 2.
    EXPECT_NEAR(static_cast<double>(flushed.size()), 8000.0, 2.0);
    // The unflushed output must be an exact prefix of the flushed one.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), flushed.begin()));
    double best = 0;
    // The first and last 100 samples are skipped. Each sample is compared with the tone at its own
    // index, so a lag or an amplitude error would push the maximum above 4.
    for (std::size_t i = 100; i + 100 < out.size(); ++i) {
        const double expected = 128 + 100 * std::sin(2 * M_PI * 400 * double(i) / 8000);
        best = std::max(best, std::abs(out[i] - expected));
    }
    EXPECT_LT(best, 4.0);
}

namespace {

// A plain greedy IMA coder, to make modem streams for the tests.
std::vector<std::uint8_t> ModemStream(const std::vector<std::int16_t>& x)
{
    // The buffer starts zero-filled so codes can be ORed in. An odd count rounds up and leaves the
    // last high nibble 0.
    std::vector<std::uint8_t> out((x.size() + 1) / 2);
    int predictor = 0, index = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const int step = codec::ima::kStepSizes[static_cast<std::size_t>(index)];
        int d = x[i] - predictor;
        int code = d < 0 ? 8 : 0;
        d = std::abs(d);
        // The greedy choice takes the magnitude in quarter steps, capped at 7. Example: step 7 and
        // d = 20 give 80 / 7 = 11, capped to 7, which rebuilds as 0 + 7 + 3 + 1 = 11.
        int m = std::min(7, d * 4 / step);
        code |= m;
        int dp = step >> 3;
        if (m & 4) dp += step;
        if (m & 2) dp += step >> 1;
        if (m & 1) dp += step >> 2;
        predictor = std::clamp(predictor + ((code & 8) ? -dp : dp), -32768, 32767);
        // An m under 4 lowers the index by 1, and m of 4-7 raises it by 2m - 6 = 2, 4, 6 or 8, the
        // same adjustment the decoder applies.
        index = std::clamp(index + (m < 4 ? -1 : 2 * m - 6), 0, 88);
        out[i / 2] |= static_cast<std::uint8_t>(i % 2 ? code << 4 : code);
    }
    return out;
}

// Gives the signal-to-noise ratio in dB over the common length of the two signals.
double Snr(const std::vector<std::int16_t>& x, const std::vector<std::int16_t>& y)
{
    double s = 0, e = 0;
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        s += double(x[i]) * x[i];
        e += double(x[i] - y[i]) * (x[i] - y[i]);
    }
    return 10 * std::log10(s / e);
}

std::vector<std::int16_t> AsS16(const std::vector<std::uint8_t>& bytes)
{
    // Reads byte pairs as 16-bit samples in the machine's byte order; an odd last byte is dropped.
    std::vector<std::int16_t> v(bytes.size() / 2);
    std::memcpy(v.data(), bytes.data(), v.size() * 2);
    return v;
}

}  // namespace

TEST(Convertor, AModemImaStreamBecomesAnImaAdpcmFileCodingInTheEnginesPieces)
{
    std::vector<std::int16_t> x(8000 * 3);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 300 * double(i) / 8000) * std::sin(M_PI * double(i) / double(x.size())));
    const auto modem = ModemStream(x);

    const auto decoded = AsS16(test::ConvertAll(ModemImaAdpcmBlock(), PcmBlock(8000, 16, 1), modem, 2048));
    // The headerless stream keeps every sample: 12000 bytes decode to 24000 samples.
    ASSERT_EQ(decoded.size(), x.size());
    EXPECT_GT(Snr(x, decoded), 18.0);

    const auto file = test::ConvertAll(ModemImaAdpcmBlock(), ImaAdpcmBlock(), modem, 2048);
    EXPECT_EQ(file.size() % 256, 0u);
    // Only whole blocks are written: 24000 / 505 gives 47 blocks of 256 bytes, and the last 265
    // samples are dropped.
    EXPECT_EQ(file.size() / 256, x.size() / 505);
    const auto again = AsS16(test::ConvertAll(ImaAdpcmBlock(), PcmBlock(8000, 16, 1), file));
    // The second decode is compared with the first decode, not with the tone, so this measures the
    // re-encoding alone.
    EXPECT_GT(Snr(decoded, again), 18.0);
}

TEST(Convertor, ObserversReceiveTheOutputBeforeTheEventAndFollowFormatChanges)
{
    TdeAudioConvertor source, follower;
    source.SetFormatIn(PlaybackPcmBlock());
    source.SetFormatOut(PlaybackPcmBlock());
    follower.SetFormatOut(PcmBlock(8000, 16, 1));
    std::vector<std::string> order;
    source.OnAudioConverted = [&](TdeAudioConvertor&, std::span<const std::uint8_t>) { order.push_back("event"); };
    follower.OnAudioConverted = [&](TdeAudioConvertor&, std::span<const std::uint8_t> audio) {
        order.push_back("observer " + std::to_string(audio.size()));
    };
    // Attaching sets the follower's audio source; the follower is given no FormatIn of its own.
    follower.SetAudioSource(&source);
    EXPECT_EQ(follower.AudioSource(), &source);
    source.Open();
    source.Convert(Ramp(10));
    // The follower widens the source's 10 8-bit samples to 20 bytes of 16-bit mono. Its handler
    // fires before the source's own handler.
    EXPECT_EQ(order, (std::vector<std::string>{"observer 20", "event"}));
    // Receiving audio opened the follower, with the source's output format as its input.
    EXPECT_TRUE(follower.Active());
    EXPECT_TRUE(follower.FormatIn().IsEqual(PlaybackPcmBlock()));

    // The source's output format changes: the follower reopens on it.
    source.Close();
    source.SetFormatOut(PcmBlock(8000, 8, 2));
    source.Open();
    order.clear();
    source.Convert(Ramp(10));
    EXPECT_EQ(order, (std::vector<std::string>{"observer 20", "event"}));  // 10 stereo bytes = 5 frames
    // After the source reopens with a new output format, the follower's input format follows it.
    EXPECT_TRUE(follower.FormatIn().IsEqual(PcmBlock(8000, 8, 2)));
}

TEST(Convertor, AudioSourceMustBeAnotherAudioSubjectAndIsForgottenWhenDestroyed)
{
    TdeAudioConvertor c;
    try {
        // Observing itself and observing a QObject that is not an audio subject are both refused
        // with EACMError.
        c.SetAudioSource(&c);
        FAIL();
    } catch (const EACMError& e) {
        EXPECT_EQ(e.Message(), "Component cannot observe itself.");
    }
    QObject plain;
    try {
        c.SetAudioSource(&plain);
        FAIL();
    } catch (const EACMError& e) {
        EXPECT_EQ(e.Message(), "The selected component is not an audio subject.");
    }
    auto source = std::make_unique<TdeAudioConvertor>();
    c.SetAudioSource(source.get());
    EXPECT_EQ(static_cast<TdeAudioSubject*>(source->AudioSubject())->ObserverCount(), 1);
    source.reset();
    // Destroying the source detaches the converter and clears its AudioSource.
    EXPECT_EQ(c.AudioSource(), nullptr);

    TdeAudioConvertor a, b;
    c.SetAudioSource(&a);
    c.SetAudioSource(&b);
    // Switching sources detaches the converter from the old one, so only the new subject counts
    // it.
    EXPECT_EQ(static_cast<TdeAudioSubject*>(a.AudioSubject())->ObserverCount(), 0);
    EXPECT_EQ(static_cast<TdeAudioSubject*>(b.AudioSubject())->ObserverCount(), 1);
}

namespace {

struct TProbe final : IdeAudioObserver {
    std::function<void()> Action;
    int Calls = 0;
    // Counts each delivery, then runs Action, which may throw or detach.
    void AudioReceived(IdeAudioSubject*, std::span<const std::uint8_t>) override
    {
        ++Calls;
        if (Action) Action();
    }
};

}  // namespace

TEST(AudioSubject, AnObserverErrorPropagatesUnlessTheHandlerLetsItPass)
{
    TdeAudioConvertor c;
    c.SetFormatIn(PlaybackPcmBlock());
    c.SetFormatOut(PlaybackPcmBlock());
    c.Open();
    TProbe failing, next;
    failing.Action = [] { throw EACMError(QStringLiteral("observer failed")); };
    c.AudioSubject()->Attach(&failing);
    c.AudioSubject()->Attach(&next);
    // Without an OnObserverError handler the exception leaves Convert, and the later observer is
    // never reached.
    EXPECT_THROW(c.Convert(Ramp(10)), EACMError);
    EXPECT_EQ(next.Calls, 0);

    int reported = 0;
    c.OnObserverError = [&](TdeAudioSubject&, IdeAudioObserver* observer, const std::exception&, bool& raise) {
        EXPECT_EQ(observer, &failing);
        ++reported;
        // Clearing raise swallows the error, and delivery goes on to the next observer.
        raise = false;
    };
    c.Convert(Ramp(10));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(next.Calls, 1);
}

TEST(AudioSubject, AnObserverThatDetachesItselfDoesNotMakeTheWalkSkipItsSuccessor)
{
    TdeWaveFormat format;
    // A subject with no owner, handed a one-byte buffer directly.
    TdeAudioSubject subject(nullptr, format);
    TProbe first, second, third;
    first.Action = [&] { subject.Detach(&first); };
    subject.Attach(&first);
    subject.Attach(&second);
    subject.Attach(&third);
    const std::uint8_t byte = 0;
    subject.HandOut({&byte, 1});
    EXPECT_EQ(first.Calls, 1);
    EXPECT_EQ(second.Calls, 1);
    EXPECT_EQ(third.Calls, 1);
    // first was removed during the walk, yet second and third each still got the data once.
    EXPECT_EQ(subject.ObserverCount(), 2);
}

TEST(FpuMask, FloatingPointFaultsDoNotTrapWhileMaskedAndTheCallerSettingsReturn)
{
    std::fenv_t original;
    std::fegetenv(&original);
    // feenableexcept, a glibc extension, turns the division-by-zero and invalid flags into traps.
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    {
        // While the mask lives, no exception traps are enabled, so 1 / 0 yields infinity.
        const TFpuMask mask(true);
        // volatile makes the division happen at run time, while the mask is in force.
        volatile double zero = 0.0;
        volatile double r = 1.0 / zero;  // would trap without the mask
        EXPECT_TRUE(std::isinf(r));
        EXPECT_EQ(fegetexcept(), 0);
    }
    // On leaving scope the caller's traps return, and the division's flag is not left raised.
    EXPECT_EQ(fegetexcept(), FE_DIVBYZERO | FE_INVALID);
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO));
    // Restores the environment from before the test, so the enabled traps do not reach later
    // tests.
    std::fesetenv(&original);
}
