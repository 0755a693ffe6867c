// A modem transcript (line events, then voice) cut into reads anywhere:
// the engine must see the same events and write the same file as when it
// comes in one read. The check is the engine tests' own
// (tests/engine/TranscriptReplay.h); one engine serves every input.

#include "engine/TranscriptReplay.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct TWorld {
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_engine_transcript";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        rig = new qvr::test::TTranscriptRig;
    }
    QApplication* app;
    qvr::test::TTranscriptRig* rig;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TWorld world;
    const std::optional<qvr::test::TCutCase> c = qvr::test::DecodeCutCase(data, size);
    if (!c) return 0;
    const QString wrong = qvr::test::CompareCuts(*world.rig, c->Transcript, c->Scene, c->Seed);
    if (wrong.isEmpty()) return 0;
    std::fprintf(stderr, "%s\n", qPrintable(wrong));
    std::abort();
}
