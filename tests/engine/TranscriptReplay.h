#pragma once
// A modem transcript played into the engine in reads cut where the caller
// chooses: the line events (rings, caller ID) in command mode, then, once
// the receive command is sent, the voice. However a transcript is cut into
// reads, the engine must see the same events and write the same file. The
// tests and the fuzzer check it with the same functions.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qvr::test {

struct TTranscript {
    QByteArray Line;   // command mode: rings and caller ID
    QByteArray Voice;  // after the receive command: the reply, then DLE-shielded voice
};

// What the engine made of a transcript.
struct TReplayOutcome {
    QStringList Events;  // "ring N", "caller NUMBER|NAME", "hidden", in order
    QString CallerText;
    int RingCount = 0;
    QByteArray File;  // the recording's WAV file
    QByteArray Held;  // voice held for the file's next piece
    bool operator==(const TReplayOutcome&) const = default;
};
QString Describe(const TReplayOutcome& outcome);

// The settings the outcome depends on.
struct TScene {
    bool CallerId = true;
    bool Watching = true;  // automatic recording: rings are counted
    int RejectRings = 0;   // 0: calls are not rejected
};

// Where reads end: ascending offsets inside the text.
using TCuts = std::vector<qsizetype>;
TCuts EveryByte(qsizetype size);
// Reads of 1 to `longest` bytes, as `seed` draws them.
TCuts RandomCuts(qsizetype size, std::uint32_t seed, int longest);

// One engine on a port that hands it each read at once, with its own
// program folder and settings (the globals point to them while it lives);
// every replay starts it afresh on a newly opened port.
class TTranscriptRig {
public:
    TTranscriptRig();
    ~TTranscriptRig();
    TReplayOutcome Replay(const TTranscript& transcript, const TCuts& lineCuts, const TCuts& voiceCuts,
                          const TScene& scene = {});

private:
    struct TParts;
    std::unique_ptr<TParts> parts_;
};

// The transcript in one read per part against the reads `seed` cuts it
// into (a byte a read for one seed in eight), and what must hold of any
// outcome: what is wrong, or nothing.
QString CompareCuts(TTranscriptRig& rig, const TTranscript& transcript, const TScene& scene, std::uint32_t seed);

// A fuzzer's input: a scene byte, four bytes of seed, then the transcript,
// whose voice begins at its first "\r\nCONNECT\r\n". Nothing when it is
// too short. Every byte is played twice, in one read and cut, so the work
// per input grows with its length: a quarter kilobyte holds a ring, a
// caller-ID block with a name, the call and voice with DLE pairs. A line
// past the longest one kept, or a caller cut to fit the catalogue, is for
// the line reader's tests and the engine-text fuzzer.
inline constexpr std::size_t kLongestCutCase = 256;
struct TCutCase {
    TTranscript Transcript;
    TScene Scene;
    std::uint32_t Seed = 0;
};
std::optional<TCutCase> DecodeCutCase(const std::uint8_t* data, std::size_t size);

// A call as modems send it: a ring, the caller-ID block of a CX93001
// capture with a name (in UTF-8), rings as text and as <DLE>R (a modem
// left in voice mode), then "CONNECT" and 8-bit voice full of DLE pairs,
// with an event code in it.
TTranscript RecordedCall();
// The voice samples of RecordedCall(), unshielded.
QByteArray RecordedCallSamples();

}  // namespace qvr::test
