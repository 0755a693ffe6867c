#include "engine/ModemEngine.h"

#include "audio/AcmErrors.h"
#include "audio/RiffAudioWriter.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"
#include "settings/IniKeys.h"

#include <QFile>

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
    CloseConverters();
    Receiving = false;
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

void TfmModem::SignedToUnsigned(std::uint8_t* chunk, int length) const
{
    if (!CurCompression.Name.Equals("SIGNED PCM")) return;
    for (int i = 0; i < length; ++i) chunk[i] ^= 0x80;  // the sign bit flipped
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
        dle_.Feed(byte, [this](std::uint8_t data) { VoiceByte(data); }, event);
    };
    for (int i = 0; i < count && ComPort1.CharReady(); ++i) connectReply_.Feed(ComPort1.GetChar(), shielded);
    EndOfCallTest();
}

void TfmModem::VoiceByte(std::uint8_t byte)
{
    FileChunk[static_cast<std::size_t>(++FileChunkLen)] = byte;
    DisplayChunk[static_cast<std::size_t>(++DisplayChunkLen)] = byte;
    if (FileChunkLen == static_cast<int>(FileChunk.size()) - 1) {
        FileChunkLen = -1;
        if (CurCompression.bps.Equals("8")) SignedToUnsigned(FileChunk.data(), static_cast<int>(FileChunk.size()));
        cnvWav.Convert(FileChunk);
    }
    if (DisplayChunkLen == static_cast<int>(DisplayChunk.size()) - 1) {
        DisplayChunkLen = -1;
        if (CurCompression.bps.Equals("8")) SignedToUnsigned(DisplayChunk.data(), static_cast<int>(DisplayChunk.size()));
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
        if (fmSettings->cbAutoMode) {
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
