#pragma once
// Which of the modem's voice codings to record with, and the codec format
// that plays it. The pure choices are plain functions; ChooseModemCoding and
// MatchCodecFormat apply them to Compressions.d and qvr.ini.

#include "audio/WaveFormat.h"
#include "profile/CompressionRec.h"

#include <QString>

#include <optional>
#include <vector>

namespace qvr {

// The first row meeting the first preference that any row meets: 8-bit
// unsigned, signed, mu-law, A-law, then 16-bit signed and unsigned PCM,
// IMA ADPCM, 4-bit ADPCM; row 0 when none does, -1 when there are no rows.
int ChooseCodingRow(const std::vector<TCompressionRec>& rows);

// The format block for the coding `rec`, from the first codec format (in
// catalogue order) that fits it; 16-bit PCM at 7200/s and IMA ADPCM at
// 8000/s get their block without looking at the format. `imaFormatFile`
// holds the modem's IMA ADPCM block (the built-in one when empty). None
// when no codec format fits, when no codec format is installed at all, or
// when bps or vsr is not a decimal number.
std::optional<TdeWaveFormat> FindCodecFormat(const TCompressionRec& rec, const QString& imaFormatFile);

// Picks the row of Compressions.d to record with and writes its command to
// Modem/VoiceCompression and its number to Params/Compression. False, with
// nothing written, when the table has no rows.
bool ChooseModemCoding();

// Loads CurCompression from row Params/Compression of Compressions.d (a row
// that cannot be read raises EFileInOutError), finds its codec format and
// stores it as the section "Modem compression". False when no codec format
// fits: the caller then shows kNoCodecFormatMessage.
bool MatchCodecFormat();

inline constexpr char kNoCodecFormatMessage[] =
    "None Codec Format found to match modem compression\rChoose a different modem compression";

}  // namespace qvr
