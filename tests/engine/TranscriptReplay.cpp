/*
 * Plays a modem transcript into a real TfmModem through a port that hands over each read
 * synchronously, with reads cut wherever the caller asks, and records what the engine reports.
 * While a rig lives, the program's globals (ini file, program folder, settings, coding) point to
 * its own copies in a temporary folder; the destructor restores them. Each Replay reopens the
 * port, feeds the line text, forces the line-end pause, and, if there is voice, records it into an
 * in-memory WAV through a writer set as the global WavWriter only for that reception. CompareCuts
 * runs a transcript whole and cut and checks rules that every outcome must satisfy, and
 * DecodeCutCase turns fuzzer bytes into such a case.
 */
#include "engine/TranscriptReplay.h"

#include "audio/RiffAudioWriter.h"
#include "audio/WaveFormat.h"
#include "engine/ModemEngine.h"
#include "engine/serial/ComPort.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace qvr::test {

namespace {

// Hands each read to the engine at once, as the port's count notification
// would, without an event loop.
class TDirectPort final : public TComPort {
public:
    // Deliver runs synchronously, so the engine has handled the whole read before Push returns.
    void Push(const QByteArray& bytes) { Deliver(bytes); }

protected:
    // The device hooks do nothing and report nothing pending, so anything the engine writes to the
    // modem is discarded.
    void DeviceOpen() override {}
    void DeviceClose() override {}
    qint64 DeviceBytesToWrite() const override { return 0; }
    void DeviceWrite(const QByteArray&) override {}
};

// Cuts that are not past the previous cut, or that fall outside (0, size), are skipped, so
// duplicate or unsorted cuts only merge reads: for a 10-byte text with cuts {3, 3, 12} the reads
// are [0,3) and [3,10). The fromRawData pieces point into text without copying, so text must
// outlive each Push.
void Push(TDirectPort& port, const QByteArray& text, const TCuts& cuts)
{
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        if (cut <= from || cut >= text.size()) continue;
        port.Push(QByteArray::fromRawData(text.constData() + from, cut - from));
        from = cut;
    }
    if (from < text.size()) port.Push(QByteArray::fromRawData(text.constData() + from, text.size() - from));
}

// The Other_Control category covers the C0 controls, DEL and the C1 controls.
bool HasControl(const QString& text)
{
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control) return true;
    }
    return false;
}

// Counts the events whose text begins with kind; the trailing space in "ring " and "caller " keeps
// one kind from matching the other.
qsizetype CountBeginning(const QStringList& events, const char* kind)
{
    return std::count_if(events.begin(), events.end(),
                         [kind](const QString& e) { return e.startsWith(QLatin1String(kind)); });
}

// The reply that separates line text from voice, both when a fuzzer input is split and at the head
// of RecordedCall's voice.
const QByteArray kConnect = "\r\nCONNECT\r\n";

}  // namespace

// The saved fields are initialised when TParts is built, before the constructor body changes the
// globals, so they hold the values from before the rig existed.
struct TTranscriptRig::TParts {
    // Where the globals pointed before.
    TIniFile* savedIni = IniFile;
    QString savedAppDir = AppDir;
    TfmSettings* savedSettings = fmSettings;
    TCompressionRec savedCompression = CurCompression;

    // home is declared before ini and so destroyed after it, which keeps the temporary folder in
    // place for as long as the ini object exists.
    QTemporaryDir home;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TfmSettings> settings;
    // Does not own the port: ownership moves to the modem, so this pointer is valid only while
    // modem lives.
    TDirectPort* port = nullptr;
    std::unique_ptr<TfmModem> modem;
    QBuffer file;
    QStringList events;
};

TTranscriptRig::TTranscriptRig() : parts_(std::make_unique<TParts>())
{
    TParts& p = *parts_;
    p.ini = std::make_unique<TIniFile>(p.home.filePath(QStringLiteral("qvr.ini")));
    IniFile = p.ini.get();
    AppDir = p.home.path();
    // Stores the modem's sample format as 8-bit PCM, matching the "UNSIGNED PCM", 8-bit, 8000 Hz
    // coding set in CurCompression below.
    p.ini->WriteBinaryStream(QStringLiteral("Modem compression"), QStringLiteral("Bin"), PlaybackPcmBlock().ToBytes());
    p.settings = std::make_unique<TfmSettings>(FormatDescription);
    fmSettings = p.settings.get();
    p.settings->RecordConvert.SetFormatOut(PlaybackPcmBlock());
    p.settings->cbRecord = false;  // no level display: the file is what is compared
    CurCompression = TCompressionRec{};
    CurCompression.Name = QStringLiteral("UNSIGNED PCM");
    CurCompression.bps = QStringLiteral("8");
    CurCompression.vsr = QStringLiteral("8000");
    auto port = std::make_unique<TDirectPort>();
    p.port = port.get();
    p.modem = std::make_unique<TfmModem>(std::move(port));
    TfmModem& m = *p.modem;
    // The handlers capture p by reference; this is valid because the destructor resets modem while
    // parts_ still exists.
    QObject::connect(&m, &TfmModem::RingCounted, [&p](int count) { p.events << QStringLiteral("ring %1").arg(count); });
    QObject::connect(&m, &TfmModem::CallerIdShown, [&p](const QString& number, const QString& name) {
        p.events << QStringLiteral("caller %1|%2").arg(number, name);
    });
    QObject::connect(&m, &TfmModem::CallerIdHidden, [&p] { p.events << QStringLiteral("hidden"); });
}

// WavWriter is cleared and the modem destroyed before the settings it was built with are freed;
// only then are the other globals restored.
TTranscriptRig::~TTranscriptRig()
{
    TParts& p = *parts_;
    WavWriter = nullptr;
    p.modem.reset();
    fmSettings = p.savedSettings;
    p.settings.reset();
    IniFile = p.savedIni;
    AppDir = p.savedAppDir;
    CurCompression = p.savedCompression;
}

TReplayOutcome TTranscriptRig::Replay(const TTranscript& transcript, const TCuts& lineCuts, const TCuts& voiceCuts,
                                      const TScene& scene)
{
    TParts& p = *parts_;
    TfmModem& m = *p.modem;
    p.settings->cbCallerID = scene.CallerId;
    p.settings->cbRejectCall = scene.RejectRings > 0;
    // The reject count never goes below 2, even when rejection is off.
    p.settings->seRejectRings.SetValue(std::max(2, scene.RejectRings));
    // A newly opened port: nothing of the last replay is left.
    m.ClosePort();
    m.OpenPort(1, false);
    m.CallerText.clear();
    m.RingTimeoutKnown = true;
    m.RingTimeoutMs = 5000;
    if (scene.Watching) m.EnableAutoRecord();
    else m.DisableAutoRecord();
    p.events.clear();

    Push(*p.port, transcript.Line, lineCuts);
    // Called directly because no event loop runs to fire the timer.
    m.tmLineEndTimer();  // the pause after the last line has passed
    TReplayOutcome outcome;
    // Read after the line part and before any voice, so the values reflect the rings and caller ID
    // alone.
    outcome.CallerText = m.CallerText;
    outcome.RingCount = m.RingCount;
    if (!transcript.Voice.isEmpty()) {
        // The buffer is emptied and reopened so that each replay's file starts at offset zero.
        p.file.close();
        p.file.setData(QByteArray());
        p.file.open(QIODevice::ReadWrite);
        {
            // The writer lives only in this block, and WavWriter is cleared before the block ends,
            // so the global never points at a destroyed writer.
            TdeRIFFAudioWriter writer(p.file);
            writer.SetFormat(PlaybackPcmBlock());
            WavWriter = &writer;
            m.BeginReception();
            Push(*p.port, transcript.Voice, voiceCuts);
            // FileChunkLen is the index of the last held byte (-1 when nothing is held), so adding
            // 1 gives the count of bytes waiting for the next file piece.
            outcome.Held = QByteArray(reinterpret_cast<const char*>(m.FileChunk.data()), m.FileChunkLen + 1);
            m.EndReception();
            WavWriter = nullptr;
        }
        outcome.File = p.file.data();
        p.file.close();
        p.file.setData(QByteArray());
    }
    // The swap moves the events out and leaves p.events empty.
    outcome.Events.swap(p.events);
    // Nothing of this replay stays behind: the engine holds no text of it
    // (a fuzzer takes memory kept from one input to the next for a leak).
    m.ClosePort();
    m.CallerText.clear();
    m.CallerBlock.Clear();
    m.RxText.clear();
    p.events.clear();
    return outcome;
}

// Summarises an outcome, with the file given only as its size and checksum, for failure messages.
QString Describe(const TReplayOutcome& o)
{
    return QStringLiteral("events [%1], caller \"%2\", %3 rings, file of %4 bytes (checksum %5), %6 bytes held")
        .arg(o.Events.join(QStringLiteral("; ")), o.CallerText)
        .arg(o.RingCount)
        .arg(o.File.size())
        .arg(qChecksum(o.File))
        .arg(o.Held.size());
}

// Cuts at 1 through size-1 make each read one byte long; a size of 0 or 1 gives no cuts and
// therefore a single read.
TCuts EveryByte(qsizetype size)
{
    TCuts cuts;
    cuts.reserve(static_cast<std::size_t>(std::max<qsizetype>(size - 1, 0)));
    for (qsizetype at = 1; at < size; ++at) cuts.push_back(at);
    return cuts;
}

// A xorshift generator draws each step from 1 to longest bytes, with longest below 1 treated as 1;
// for example, longest 3 gives steps of 1, 2 or 3. Setting the low bit keeps the state from being
// zero, where xorshift would stay forever. Cuts come out ascending and strictly inside (0, size).
TCuts RandomCuts(qsizetype size, std::uint32_t seed, int longest)
{
    TCuts cuts;
    cuts.reserve(static_cast<std::size_t>(std::max<qsizetype>(size - 1, 0)));
    std::uint32_t x = seed | 1u;
    for (qsizetype at = 0;;) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        at += 1 + static_cast<qsizetype>(x % static_cast<std::uint32_t>(std::max(1, longest)));
        if (at >= size) return cuts;
        cuts.push_back(at);
    }
}

// One seed in eight cuts at every byte. The others use a longest read of 1 to 64 bytes taken from
// the seed's higher bits, and the voice is drawn from a different seed than the line so that the
// two parts are cut differently.
QString CompareCuts(TTranscriptRig& rig, const TTranscript& transcript, const TScene& scene, std::uint32_t seed)
{
    const TReplayOutcome whole = rig.Replay(transcript, {}, {}, scene);
    TCuts lineCuts;
    TCuts voiceCuts;
    if (seed % 8 == 0) {
        lineCuts = EveryByte(transcript.Line.size());
        voiceCuts = EveryByte(transcript.Voice.size());
    } else {
        const int longest = 1 + static_cast<int>((seed >> 2) % 64);
        lineCuts = RandomCuts(transcript.Line.size(), seed, longest);
        voiceCuts = RandomCuts(transcript.Voice.size(), seed ^ 0x9E3779B9u, longest);
    }
    const TReplayOutcome cut = rig.Replay(transcript, lineCuts, voiceCuts, scene);
    if (!(cut == whole)) return QStringLiteral("in one read: %1\ncut: %2").arg(Describe(whole), Describe(cut));
    // What any outcome holds: the comment fits the catalogue without a
    // control character, and nothing is counted or shown that is off.
    if (whole.CallerText.size() > TfmModem::kCallerTextMax || HasControl(whole.CallerText))
        return QStringLiteral("caller text not fit for the catalogue: ") + Describe(whole);
    // With caller ID off, there must be no caller text and no caller event.
    if (!scene.CallerId && (!whole.CallerText.isEmpty() || CountBeginning(whole.Events, "caller ") > 0))
        return QStringLiteral("caller ID shown while off: ") + Describe(whole);
    // The ring count must equal the number of ring events, and with automatic recording off no
    // ring is counted at all.
    if (whole.RingCount != CountBeginning(whole.Events, "ring ") || (!scene.Watching && whole.RingCount > 0))
        return QStringLiteral("rings miscounted: ") + Describe(whole);
    return QString();
}

// The scene byte works as follows: bit 0 turns caller ID on, bit 1 turns watching on, and bit 2
// turns rejection on after 2 + bits 4–5 rings; for example, 0x37 rejects after 2 + 3 = 5 rings.
// Bytes 1 to 4 form the seed, low byte first, and the top byte is widened before the shift. The
// body is capped at kLongestCutCase bytes, and the voice keeps its leading CONNECT.
std::optional<TCutCase> DecodeCutCase(const std::uint8_t* data, std::size_t size)
{
    if (size < 5) return std::nullopt;
    TCutCase c;
    const std::uint8_t scene = data[0];
    c.Scene.CallerId = (scene & 1) != 0;
    c.Scene.Watching = (scene & 2) != 0;
    c.Scene.RejectRings = (scene & 4) != 0 ? 2 + (scene >> 4) % 4 : 0;
    c.Seed = data[1] | data[2] << 8 | data[3] << 16 | std::uint32_t(data[4]) << 24;
    const QByteArray body(reinterpret_cast<const char*>(data + 5),
                          static_cast<qsizetype>(std::min<std::size_t>(size - 5, kLongestCutCase)));
    const qsizetype voice = body.indexOf(kConnect);
    c.Transcript.Line = voice < 0 ? body : body.left(voice);
    if (voice >= 0) c.Transcript.Voice = body.mid(voice);
    return c;
}

// The 3 × 2048 + 100 samples make three whole file pieces with 100 bytes left held. Apart from the
// forced ones, values stay within 128 ± 40, so 0x10 appears only where i % 11 < 2, as two adjacent
// data bytes.
QByteArray RecordedCallSamples()
{
    // Speech-like 8-bit audio with pairs of 0x10 samples all through it.
    QByteArray samples;
    for (int i = 0; i < 3 * 2048 + 100; ++i) {
        const int v = 128 + static_cast<int>(std::lround(40 * std::sin(i * 0.3) * std::sin(i * 0.011)));
        samples += char(i % 11 < 2 ? 0x10 : v);
    }
    return samples;
}

// The line ends with "\x10R", a ring sent as a DLE code rather than as text.
TTranscript RecordedCall()
{
    TTranscript t;
    // The block as a CX93001 sends it (spaces around "="), the name as the
    // network's UTF-8; the fourth ring as the same modem sends it in voice mode.
    t.Line = QByteArray("\r\nRING\r\n") + "\r\nDATE = 1107\r\nTIME = 1152\r\nNMBR = 04xxxxxxx7\r\nNAME = " +
             QStringLiteral("Bj\u00F6rk Gu\u00F0mundsd\u00F3ttir").toUtf8() + "\r\n" + "\r\nRING\r\n" +
             "\r\nRING\r\n" + "\x10R";
    t.Voice = kConnect;
    const QByteArray samples = RecordedCallSamples();
    for (qsizetype i = 0; i < samples.size(); ++i) {
        t.Voice += samples[i];
        // Every 0x10 data byte is doubled, as the modem shields it in voice mode.
        if (samples[i] == '\x10') t.Voice += '\x10';
        if (i == 3000) t.Voice += "\x10q";  // an event code ("quiet") amid the voice
    }
    return t;
}

}  // namespace qvr::test
