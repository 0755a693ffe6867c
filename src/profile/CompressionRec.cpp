/*
 * Converts coding records to and from their 279-byte form by copying the struct's memory whole;
 * the header's size asserts keep that copy exact. Compressions.d is read and written as a plain
 * run of these records. Reading the whole file keeps every whole record from the start. Reading
 * one record seeks straight to its index. Writing joins all records and hands the bytes to
 * ReplaceWholeFile.
 */
#include "profile/CompressionRec.h"

#include "platform/WholeFile.h"

#include <QFile>

#include <cstring>

namespace qvr {

QString TShortString30::Text() const
{
    // A length byte read from a file can exceed 30; it is clamped so reading stays inside the
    // array, e.g. a Length of 200 yields 30 characters.
    const int n = Length > Chars.size() ? static_cast<int>(Chars.size()) : Length;
    return QString::fromLatin1(Chars.data(), n);
}

void TShortString30::Assign(const QString& text)
{
    const QByteArray bytes = text.left(static_cast<qsizetype>(Chars.size())).toLatin1();
    // The old text's bytes are zeroed, so a shorter new value leaves zeros after it rather than
    // the old tail.
    Chars.fill(0);
    std::memcpy(Chars.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    Length = static_cast<std::uint8_t>(bytes.size());
}

std::array<char, TCompressionRec::kSize> TCompressionRec::ToBytes() const
{
    std::array<char, kSize> out{};
    // Valid only because every member is a byte or a char array, leaving no padding; the
    // static_assert on kSize guards this.
    std::memcpy(out.data(), this, kSize);
    return out;
}

TCompressionRec TCompressionRec::FromBytes(const char* bytes)
{
    TCompressionRec rec;
    std::memcpy(static_cast<void*>(&rec), bytes, kSize);
    return rec;
}

std::vector<TCompressionRec> ReadCompressionRecords(const QString& fileName)
{
    std::vector<TCompressionRec> records;
    QFile f(fileName);
    // A file that cannot be opened gives an empty list, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return records;
    const QByteArray all = f.readAll();
    // Stops once fewer than 279 bytes remain: 600 bytes give two records, and the last 42 bytes
    // are dropped.
    for (qsizetype at = 0; at + static_cast<qsizetype>(TCompressionRec::kSize) <= all.size();
         at += TCompressionRec::kSize) {
        records.push_back(TCompressionRec::FromBytes(all.constData() + at));
    }
    return records;
}

std::optional<TCompressionRec> ReadCompressionRecord(const QString& fileName, int index)
{
    if (index < 0) return std::nullopt;
    QFile f(fileName);
    // The product is taken in qint64 so a large index cannot overflow int.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(index) * TCompressionRec::kSize)) return std::nullopt;
    const QByteArray bytes = f.read(TCompressionRec::kSize);
    // An index at or past the end reads short and gives nullopt.
    if (bytes.size() != static_cast<qsizetype>(TCompressionRec::kSize)) return std::nullopt;
    return TCompressionRec::FromBytes(bytes.constData());
}

bool WriteCompressionRecords(const QString& fileName, const std::vector<TCompressionRec>& records)
{
    QByteArray data;
    for (const TCompressionRec& rec : records) {
        const auto bytes = rec.ToBytes();
        data.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    return ReplaceWholeFile(fileName, data);
}

}  // namespace qvr
