#pragma once
// Where the modem's raw reply to a capability query is kept: the memo of the
// "Query Modem" window, or a plain one when there is no window. Its lines
// are what the coding parser reads.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qvr {

class TQueryMemo {
public:
    virtual ~TQueryMemo() = default;
    virtual void Clear() = 0;
    // Appends `text` as new lines: each line break in it starts another.
    virtual void Append(const QString& text) = 0;
    virtual QStringList Lines() const = 0;

    static QStringList SplitLines(const QString& text)
    {
        static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
        return text.split(breaks);
    }
};

class TPlainQueryMemo final : public TQueryMemo {
public:
    void Clear() override { lines_.clear(); }
    void Append(const QString& text) override { lines_ += SplitLines(text); }
    QStringList Lines() const override { return lines_; }

private:
    QStringList lines_;
};

}  // namespace qvr
