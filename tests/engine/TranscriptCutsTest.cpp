// However the port cuts a call into reads (a byte at a time, all at once,
// anywhere between), the engine sees the same rings and caller ID and
// writes the same file.

#include "engine/TranscriptReplay.h"

#include <gtest/gtest.h>

using namespace qvr::test;

namespace {

TEST(TranscriptCuts, ACallInOneReadGivesItsRingsItsCallerAndItsVoice)
{
    TTranscriptRig rig;
    const TReplayOutcome whole = rig.Replay(RecordedCall(), {}, {});
    const QString name = QStringLiteral("Bj\u00F6rk Gu\u00F0mundsd\u00F3ttir");
    EXPECT_EQ(whole.Events, (QStringList{"ring 1", "caller 04xxxxxxx7|", "caller 04xxxxxxx7|" + name, "ring 2",
                                         "ring 3", "ring 4"}));
    EXPECT_EQ(whole.CallerText, "04xxxxxxx7 " + name);
    EXPECT_EQ(whole.RingCount, 4);
    // The whole 2048-byte pieces, each DLE pair one byte, the event code no audio.
    EXPECT_EQ(whole.File.mid(44), RecordedCallSamples().left(3 * 2048));
    EXPECT_EQ(whole.Held, RecordedCallSamples().mid(3 * 2048));
}

TEST(TranscriptCuts, EveryWayOfCuttingACallGivesTheSameEventsAndTheSameFile)
{
    TTranscriptRig rig;
    const TTranscript call = RecordedCall();
    const TReplayOutcome whole = rig.Replay(call, {}, {});
    const TReplayOutcome bytewise = rig.Replay(call, EveryByte(call.Line.size()), EveryByte(call.Voice.size()));
    EXPECT_TRUE(bytewise == whole) << Describe(bytewise).toStdString();
    // Two reads, cut at every place of the line events and of the voice's start.
    for (qsizetype at = 1; at < call.Line.size(); ++at) {
        const TReplayOutcome cut = rig.Replay(call, {at}, {});
        ASSERT_TRUE(cut == whole) << "cut at " << at << ": " << Describe(cut).toStdString();
    }
    for (qsizetype at = 1; at < 64; ++at) {
        const TReplayOutcome cut = rig.Replay(call, {}, {at});
        ASSERT_TRUE(cut == whole) << "voice cut at " << at << ": " << Describe(cut).toStdString();
    }
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const QString wrong = CompareCuts(rig, call, {}, seed);
        ASSERT_TRUE(wrong.isEmpty()) << "seed " << seed << ": " << wrong.toStdString();
    }
}

TEST(TranscriptCuts, TheSameHoldsWithCallerIdOffUnwatchedAndRejected)
{
    TTranscriptRig rig;
    const TTranscript call = RecordedCall();
    for (const TScene scene : {TScene{false, true, 0}, TScene{true, false, 0}, TScene{true, true, 2}}) {
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            const QString wrong = CompareCuts(rig, call, scene, seed);
            ASSERT_TRUE(wrong.isEmpty()) << "seed " << seed << ": " << wrong.toStdString();
        }
    }
    const TReplayOutcome rejected = rig.Replay(call, {}, {}, TScene{true, true, 2});
    EXPECT_EQ(rejected.Events.mid(3, 2), (QStringList{"hidden", "ring 2"})) << "the second ring rejects the call";
    const TReplayOutcome off = rig.Replay(call, {}, {}, TScene{false, true, 0});
    EXPECT_EQ(off.CallerText, "");
    EXPECT_EQ(off.RingCount, 4);
}

}  // namespace
