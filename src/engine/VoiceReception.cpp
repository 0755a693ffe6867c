#include "engine/ModemEngine.h"

#include "audio/AcmErrors.h"
#include "audio/RiffAudioWriter.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"
#include "settings/IniKeys.h"

#include <QFile>

#include <algorithm>

namespace qvr {

void TfmModem::SetUpReception()
{
    cnvWav.OnAudioConverted = [this](TdeAudioConvertor&, std::span<const std::uint8_t> data) {
        cnvWavAudioConverted(data);
    };
    DisplayConvert.OnAudioConverted = [this](TdeAudioConvertor&, std::span<const std::uint8_t> data) {
        DisplayConvertAudioConverted(data);
    };
    DisplayConvert.SetFormatOut(PlaybackPcmBlock());
}

void TfmModem::BeginReception()
{
    LevelBlockLen = 0;
    Receiving = true;
    EndCallCount = 0;
    WriteFailed = false;
    bool isNumber = false;
    const QString rateText = CurCompression.vsr.Text();
    const int rate = rateText.toInt(&isNumber);
    if (!isNumber || rate <= 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(rateText).toStdString());
    QuietHistory.Reset(WindowBlocksFor(fmSettings->seDiscTime.Value(), rate));

    LoadModemFormat();
    cnvWav.SetFormatIn(DisplayConvert.FormatIn());
    cnvWav.SetFormatOut(fmSettings->RecordConvert.FormatOut());
    PrepareSampleOrder(rate);

    FileChunkLen = -1;
    DisplayChunkLen = -1;
    connectReply_.Reset();
    dle_.Reset();
    // A reception that ended with the port alone (the device went away)
    // left its converters open.
    CloseConverters();
    // What the modem sent before this point, normally its reply to the
    // receive command, is dropped: everything after it is voice data.
    ComPort1.FlushInBuffer();
    DisplayConvert.Open();
    cnvWav.Open();
}

void TfmModem::EndReception()
{
    // A call shorter than the held start still gets its samples.
    if (holdBytes_ != 0 && !heldStart_.empty()) DecideSampleOrder();
    CloseConverters();
    Receiving = false;
    listenForEnd_ = false;
}

void TfmModem::CloseConverters()
{
    if (DisplayConvert.Active()) DisplayConvert.Close();
    if (cnvWav.Active()) cnvWav.Close();
}

void TfmModem::LoadModemFormat()
{
    const QString seed = QStringLiteral("ModemCompression.cpn");
    const QString section = ini::kModemCompression;
    if (QFile::exists(seed)) {
        // An older format file replaces the stored format once.
        DisplayConvert.FormatIn().LoadFromFile(seed);
        QFile::remove(seed);
        IniFile->WriteString(section, ini::format::kDesc, DisplayConvert.FormatIn().Description());
        IniFile->WriteBinaryStream(section, ini::format::kBin, DisplayConvert.FormatIn().ToBytes());
        return;
    }
    QByteArray block;
    IniFile->ReadBinaryStream(section, ini::format::kBin, block);
    DisplayConvert.FormatIn().LoadFromBytes(block);
}

namespace {

QString OrderName(TSampleOrder order)
{
    return order == TSampleOrder::Signed ? QStringLiteral("two's complement (signed)")
                                         : QStringLiteral("offset binary (unsigned)");
}

QLatin1String OrderKey(int bits)
{
    return bits == 16 ? ini::modem::kLinearSigned16 : ini::modem::kLinearSigned8;
}

// What earlier calls found, or the usual order before any call has told.
TSampleOrder StoredSampleOrder(int bits)
{
    if (!IniFile->ValueExists(ini::kModem, OrderKey(bits))) return UsualSampleOrder(bits);
    return IniFile->ReadBool(ini::kModem, OrderKey(bits), false) ? TSampleOrder::Signed : TSampleOrder::Unsigned;
}

}  // namespace

void TfmModem::PrepareSampleOrder(int rate)
{
    heldStart_.clear();
    holdBytes_ = 0;
    sampleBits_ = 0;
    SampleOrder = TSampleOrder::Unsure;
    const bool pcm = CurCompression.Name.Equals("SIGNED PCM") || CurCompression.Name.Equals("UNSIGNED PCM");
    const int bits = CurCompression.bps.Equals("8") ? 8 : CurCompression.bps.Equals("16") ? 16 : 0;
    if (!pcm || bits == 0) return;
    sampleBits_ = bits;
    SampleOrder = StatedSampleOrder(CurCompression);
    if (SampleOrder != TSampleOrder::Unsure) return;
    // The name leaves the order open: nothing reaches the file or the
    // display until the call's first quarter second has told it, so the
    // file is right from its first sample.
    holdBytes_ = static_cast<std::size_t>(std::max(rate / 4, 1) * (bits / 8));
    heldStart_.reserve(holdBytes_);
    SampleOrder = StoredSampleOrder(bits);
}

void TfmModem::DecideSampleOrder()
{
    const TSampleOrder found = JudgeSampleOrder(heldStart_, sampleBits_);
    const TSampleOrder stored = StoredSampleOrder(sampleBits_);
    if (found == TSampleOrder::Unsure) {
        // A loud tone or clipping from the first sample: keep what calls
        // found before rather than risk turning a right stream into noise.
        SampleOrder = stored;
        EngineLog(QStringLiteral("Linear voice: the first quarter second does not tell the sample order; read as %1 "
                                 "as before")
                      .arg(OrderName(stored)));
    } else {
        SampleOrder = found;
        EngineLog(QStringLiteral("Linear voice: %1, found from the first quarter second").arg(OrderName(found)));
        const QLatin1String key = OrderKey(sampleBits_);
        if (found != stored || !IniFile->ValueExists(ini::kModem, key))
            IniFile->WriteBool(ini::kModem, key, found == TSampleOrder::Signed);
    }
    holdBytes_ = 0;
    for (std::uint8_t byte : heldStart_) VoiceByte(byte);
    heldStart_.clear();
}

void TfmModem::ToWaveOrder(std::uint8_t* chunk, int length) const
{
    // WAV keeps 8-bit samples as offset binary and 16-bit ones (little-endian)
    // as two's complement: the other order differs in the sign bit alone.
    if (sampleBits_ == 8 && SampleOrder == TSampleOrder::Signed) {
        for (int i = 0; i < length; ++i) chunk[i] ^= 0x80;
    } else if (sampleBits_ == 16 && SampleOrder == TSampleOrder::Unsigned) {
        for (int i = 1; i < length; i += 2) chunk[i] ^= 0x80;
    }
}

void TfmModem::VoiceReceive(int count)
{
    timer1.stop();  // voice data ends a ring time-out measurement
    const auto event = [](std::uint8_t code) {
        const QChar c(code);
        EngineLog(QStringLiteral("DLE event: ") +
                  (c.isPrint() ? QString(c) : QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'))));
    };
    const auto shielded = [&](std::uint8_t byte) {
        dle_.Feed(byte, [this](std::uint8_t data) { VoiceData(data); }, event);
    };
    for (int i = 0; i < count && ComPort1.CharReady(); ++i) connectReply_.Feed(ComPort1.GetChar(), shielded);
    EndOfCallTest();
}

void TfmModem::VoiceData(std::uint8_t byte)
{
    if (holdBytes_ == 0) {
        VoiceByte(byte);
        return;
    }
    heldStart_.push_back(byte);
    if (heldStart_.size() == holdBytes_) DecideSampleOrder();
}

void TfmModem::VoiceByte(std::uint8_t byte)
{
    FileChunk[static_cast<std::size_t>(++FileChunkLen)] = byte;
    DisplayChunk[static_cast<std::size_t>(++DisplayChunkLen)] = byte;
    if (FileChunkLen == static_cast<int>(FileChunk.size()) - 1) {
        FileChunkLen = -1;
        ToWaveOrder(FileChunk.data(), static_cast<int>(FileChunk.size()));
        cnvWav.Convert(FileChunk);
    }
    if (DisplayChunkLen == static_cast<int>(DisplayChunk.size()) - 1) {
        DisplayChunkLen = -1;
        ToWaveOrder(DisplayChunk.data(), static_cast<int>(DisplayChunk.size()));
        if (fmSettings->cbRecord) DisplayConvert.Convert(DisplayChunk);
    }
}

void TfmModem::cnvWavAudioConverted(std::span<const std::uint8_t> data)
{
    if (!WavWriter || WriteFailed) return;
    try {
        WavWriter->Write(data);
    } catch (const EACMAudioWriteError& e) {
        // Said once: reception goes on (silence still ends the call) and
        // the recording control ends the recording.
        WriteFailed = true;
        emit RecordingWriteFailed(QString::fromStdString(e.what()));
    }
}

void TfmModem::DisplayConvertAudioConverted(std::span<const std::uint8_t> data)
{
    for (std::uint8_t byte : data) {
        LevelBlock[static_cast<std::size_t>(++LevelBlockLen)] = byte;
        if (LevelBlockLen < kBlockSamples) continue;
        if (fmSettings->cbAutoMode || listenForEnd_) {
            switch (AnalyseBlock(LevelBlock)) {
            case 0: EndCallCount = kPeriodicBlocksToEnd; break;
            case 1: ++EndCallCount; break;
            default: break;
            }
        }
        if (DisplayData) DisplayData(LevelBlock);
        LevelBlockLen = 0;
    }
}

int TfmModem::AnalyseBlock(const TDisp& block)
{
    switch (QuietHistory.AnalyseBlock(std::span(block).subspan(1, kBlockSamples))) {
    case TBlockVerdict::Silence:
        EngineLog(QStringLiteral("Silence..."));
        return 0;
    case TBlockVerdict::Periodic:
        EngineLog(QStringLiteral("Periodic signal..."));
        return 1;
    default:
        return 2;
    }
}

void TfmModem::EndOfCallTest()
{
    if (!AutoDisconnectArmed || EndCallCount < kPeriodicBlocksToEnd) return;
    EngineLog(QStringLiteral("Disconnect line..."));
    QuietHistory.Clear();
    AutoDisconnectArmed = false;
    // Stop closes this port: it runs once the port has finished delivering.
    if (StopAction) QMetaObject::invokeMethod(this, [this] { StopAction(); }, Qt::QueuedConnection);
}

void TfmModem::DisarmAutoDisconnect()
{
    AutoDisconnectArmed = false;
}

}  // namespace qvr
