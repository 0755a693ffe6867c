/*
 * Picks a modem voice coding and the codec format that plays it, and stores both in qvr.ini.
 * ChooseModemCoding ranks the rows of Compressions.d with ChooseCodingRow, then saves the chosen
 * row's command and index. MatchCodecFormat reads that index back (row 0 when absent), loads the
 * row into CurCompression and asks FindCodecFormat for a format from the codec catalogue. The
 * second call therefore depends on the index the first one wrote.
 */
#include "setup/CodingChoice.h"

#include "audio/CodecCatalogue.h"
#include "platform/AppFolder.h"
#include "platform/Errors.h"
#include "profile/ProgramState.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"

#include <utility>

namespace qvr {

namespace {

const QString kCompressionsFile = QStringLiteral("Compressions.d");

struct TPreference {
    const char* name;
    const char* bits;  // nullptr: any width
};

// Order is priority, and a null width matches any bps, so IMA ADPCM is taken at whatever width its
// row gives.
constexpr TPreference kPreferences[] = {
    {"UNSIGNED PCM", "8"}, {"SIGNED PCM", "8"},    {"ULAW", "8"},         {"ALAW", "8"},
    {"SIGNED PCM", "16"},  {"UNSIGNED PCM", "16"}, {"IMA ADPCM", nullptr}, {"ADPCM", "4"},
};

bool DecimalNumber(const QString& text, int& value)
{
    // Empty, signed or blank-padded text fails, and toInt's ok flag rejects values beyond int.
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// A codec format of `tag` that carries the coding as it comes from the modem.
bool Fits(const TdeWaveFormat& b, std::uint16_t tag, int bits, int rate)
{
    // All four must match: tag, width, a single channel and rate.
    return b.FormatTag() == tag && b.BitsPerSample() == bits && b.Channels() == 1 &&
           b.SamplesPerSec() == static_cast<std::uint32_t>(rate);
}

}  // namespace

int ChooseCodingRow(const std::vector<TCompressionRec>& rows)
{
    for (const TPreference& p : kPreferences) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Preferences form the outer loop, so rows [16-bit SIGNED PCM, 8-bit ULAW] give row 1:
            // ULAW is the third preference and 16-bit signed the fifth.
            if (rows[i].Name.Equals(p.name) && (!p.bits || rows[i].bps.Equals(p.bits))) return static_cast<int>(i);
        }
    }
    return rows.empty() ? -1 : 0;
}

std::optional<TdeWaveFormat> FindCodecFormat(const TCompressionRec& rec, const QString& imaFormatFile)
{
    int bits = 0;
    int rate = 0;
    if (!DecimalNumber(rec.bps.Text(), bits) || !DecimalNumber(rec.vsr.Text(), rate)) return std::nullopt;
    // Both PCM kinds look for the same tag 1, so signedness does not enter the match.
    const bool isUnsigned = rec.Name.Equals("UNSIGNED PCM");
    const bool isSigned = rec.Name.Equals("SIGNED PCM");

    TdeWaveFormat f;
    // The catalogue is refreshed before it is walked.
    RefreshCodecs();
    for (int c = 0; c < CodecCount(); ++c) {
        const TdeCodec& codec = CodecByIndex(c);
        for (int i = 0; i < codec.FormatCount(); ++i) {
            TCodecFormatInfo info;
            codec.FormatByIndex(i, info);
            const TdeWaveFormat& b = *info.Format;
            const TdeWaveFormat* copyFrom = nullptr;
            if ((isUnsigned || isSigned) && Fits(b, 1, bits, rate)) {
                copyFrom = &b;
            } else if ((isUnsigned || isSigned) && bits == 16 && rate == 7200) {
                // Not a rate codecs list: the block is written out.
                f.SetAvgBytesPerSec(14400);
                f.SetBitsPerSample(16);
                f.SetBlockAlign(2);
                f.SetChannels(1);
                f.SetExtraSize(0);
                f.SetFormatTag(1);
                f.SetSamplesPerSec(7200);
                return f;
            } else if ((rec.Name.Equals("ULAW") && Fits(b, 7, bits, rate)) ||
                       (rec.Name.Equals("ALAW") && Fits(b, 6, bits, rate))) {
                copyFrom = &b;
            } else if (rate == 8000 && bits == 4 && rec.Name.Equals("IMA ADPCM")) {
                // Like the 16-bit case, this returns at the first format reached without comparing
                // it.
                if (imaFormatFile.isEmpty()) return ModemImaAdpcmBlock(8000);
                f.LoadFromFile(imaFormatFile);
                return f;
            }
            if (copyFrom) {
                // The header only: the bytes after it stay those of the default block.
                f.SetAvgBytesPerSec(copyFrom->AvgBytesPerSec());
                f.SetBitsPerSample(copyFrom->BitsPerSample());
                f.SetBlockAlign(copyFrom->BlockAlign());
                f.SetChannels(copyFrom->Channels());
                f.SetExtraSize(copyFrom->ExtraSize());
                f.SetFormatTag(copyFrom->FormatTag());
                f.SetSamplesPerSec(copyFrom->SamplesPerSec());
                return f;
            }
        }
    }
    return std::nullopt;
}

bool ChooseModemCoding()
{
    const std::vector<TCompressionRec> rows = ReadCompressionRecords(AppFile(kCompressionsFile));
    const int row = ChooseCodingRow(rows);
    if (row < 0) return false;
    // The row's stored command, not one built here, goes to qvr.ini.
    IniFile->WriteString(ini::kModem, ini::modem::kVoiceCompression,
                         rows[static_cast<std::size_t>(row)].VsmCommand.Text());
    IniFile->WriteInteger(ini::kParams, ini::params::kCompression, row);
    return true;
}

bool MatchCodecFormat()
{
    // Defaults to row 0 when ChooseModemCoding has not written a number.
    const int row = IniFile->ReadInteger(ini::kParams, ini::params::kCompression, 0);
    const std::optional<TCompressionRec> rec = ReadCompressionRecord(AppFile(kCompressionsFile), row);
    if (!rec) throw EFileInOutError("Read beyond end of file");
    // CurCompression is updated even when no codec format fits below.
    CurCompression = *rec;

    const std::optional<TdeWaveFormat> format =
        FindCodecFormat(CurCompression, FindDataFile(AppDir, QStringLiteral("IMA_ADPCM_1.cpn")));
    if (!format) return false;
    // Erased first so that the section holds only the two keys written next.
    if (IniFile->SectionExists(ini::kModemCompression)) IniFile->EraseSection(ini::kModemCompression);
    IniFile->WriteString(ini::kModemCompression, ini::format::kDesc, format->Description());
    IniFile->WriteBinaryStream(ini::kModemCompression, ini::format::kBin, format->ToBytes());
    return true;
}

}  // namespace qvr
