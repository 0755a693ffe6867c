#pragma once
// The caller-ID block a modem sends between the first two rings (on some
// lines before the first): one item a line, "DATE = 0504", "TIME = 2149",
// "NMBR = 4075551212", "NAME = ...", with "O" (out of area) or "P"
// (private) in place of a number or name, or one "ERRM" line when the data
// could not be read. Some modems write no blanks around "=".

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace qvr {

enum class TCallerTag { Date, Time, Number, Name, Error };

struct TCallerItem {
    TCallerTag Tag;
    QString Value;
};

// A caller-ID item line: a tag ("DATE", "TIME", "NMBR", "NAME" or "ERRM",
// in capitals or in small letters) at its start, then "=" and the value;
// blanks may stand around the tag and the "=". Any other line is none.
std::optional<TCallerItem> ParseCallerItem(QStringView line);

// A value as it is shown and kept: control characters out (a tab becomes a
// blank: a NUL must never reach the catalogue), blanks trimmed at both ends.
QString CleanCallerValue(QStringView value);

// `text` cut to at most `max` characters, never inside a surrogate pair.
QString FitCallerText(const QString& text, qsizetype max);

// The items of one call. An item that comes again begins the next block.
class TCallerIdBlock {
public:
    bool Has(TCallerTag tag) const { return (seen_ & Bit(tag)) != 0; }
    const QString& Value(TCallerTag tag) const { return values_[static_cast<std::size_t>(tag)]; }
    void Set(const TCallerItem& item);
    void Clear();
    bool IsEmpty() const { return seen_ == 0; }

    // What the window shows on its number line: the number, or the error
    // text of an ERRM block.
    QString Shown() const;
    // The caller as the recording keeps it: the error text of an ERRM
    // block, else the number and the name with a blank between them.
    QString Text() const;

private:
    static unsigned Bit(TCallerTag tag) { return 1u << static_cast<unsigned>(tag); }

    std::array<QString, 5> values_;
    unsigned seen_ = 0;
};

}  // namespace qvr
