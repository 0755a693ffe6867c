#pragma once
// One voice coding that the modem offers, in the fixed 279-byte record of
// Compressions.d: nine short strings of one length byte and 30 characters.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qvr {

// A length-prefixed string of at most 30 characters. The bytes after the
// characters carry no meaning but are kept, so a record read and written
// again is byte-identical.
struct TShortString30 {
    std::uint8_t Length = 0;
    std::array<char, 30> Chars{};

    QString Text() const;
    void Assign(const QString& text);  // cut to 30 characters
    // Equal to `text` byte for byte (no allocation).
    bool Equals(std::string_view text) const
    {
        return Length <= Chars.size() && text == std::string_view(Chars.data(), Length);
    }
    TShortString30& operator=(const QString& text)
    {
        Assign(text);
        return *this;
    }
};
static_assert(sizeof(TShortString30) == 31);

struct TCompressionRec {
    TShortString30 Name;        // "UNSIGNED PCM", "SIGNED PCM", "ULAW" or "ALAW"
    TShortString30 cml;         // compression method identifier
    TShortString30 cmid;        // the coding's name as the modem gave it
    TShortString30 bps;         // bits per sample, as text
    TShortString30 tm;          // timing marker
    TShortString30 vsr;         // sampling rate, as text
    TShortString30 scs;         // silence-detection sensitivity
    TShortString30 sel;         // silence-expansion level
    TShortString30 VsmCommand;  // the complete at+vsm command

    static constexpr std::size_t kSize = 279;
    std::array<char, kSize> ToBytes() const;
    static TCompressionRec FromBytes(const char* bytes);
};
static_assert(sizeof(TCompressionRec) == TCompressionRec::kSize);

// Compressions.d: whole records only; a trailing partial record is ignored.
std::vector<TCompressionRec> ReadCompressionRecords(const QString& fileName);
std::optional<TCompressionRec> ReadCompressionRecord(const QString& fileName, int index);
// Replaces the file atomically; false when the file system refused.
bool WriteCompressionRecords(const QString& fileName, const std::vector<TCompressionRec>& records);

}  // namespace qvr
