#include "library/catalogue/RowStamps.h"

#include "library/catalogue/RecordingNames.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace qvr {

std::vector<QDateTime> ResolveRowStamps(const std::vector<TRowTexts>& rows, const TFormatCandidates& formats,
                                        QSet<QString> files)
{
    const std::size_t n = rows.size();
    const int candidates = static_cast<int>(formats.Dates.size());

    // Times read the same in every format that reads them at all.
    std::vector<QTime> times(n);
    QHash<QString, QTime> timeOf;
    for (std::size_t i = 0; i < n; ++i) {
        const QString text = rows[i].TimeS.trimmed();
        auto it = timeOf.find(text);
        if (it == timeOf.end()) {
            QTime t;
            for (const auto& [locale, format] : formats.Times) {
                t = locale.toTime(text, format);
                if (t.isValid()) break;
            }
            it = timeOf.insert(text, t);
        }
        times[i] = *it;
    }

    QHash<QString, QVector<QDate>> datesOf;
    auto dates = [&](const QString& raw) -> QVector<QDate> {
        const QString text = raw.trimmed();
        auto it = datesOf.find(text);
        if (it == datesOf.end()) {
            QVector<QDate> read(candidates);
            for (int c = 0; c < candidates; ++c) read[c] = formats.Dates[c].first.toDate(text, formats.Dates[c].second);
            it = datesOf.insert(text, read);
        }
        return *it;
    };
    auto name = [&](std::size_t i, QDate d) { return RecordingFileNameFor(rows[i].Channel, d, times[i]); };

    // Which formats agree with the most rows' days, then lead the most rows
    // to a file.
    std::vector<std::tuple<int, int, int>> score(candidates);
    for (std::size_t i = 0; i < n; ++i) {
        if (!times[i].isValid()) continue;
        const QVector<QDate> read = dates(rows[i].DateS);
        QHash<QDate, bool> exists;
        for (int c = 0; c < candidates; ++c) {
            if (!read[c].isValid()) continue;
            auto e = exists.find(read[c]);
            if (e == exists.end()) e = exists.insert(read[c], files.contains(name(i, read[c])));
            auto& [agree, found, parsed] = score[c];
            agree += read[c] == rows[i].AddedOn;
            found += *e;
            ++parsed;
        }
    }
    const int best =
        candidates == 0 ? -1 : static_cast<int>(std::max_element(score.begin(), score.end()) - score.begin());
    // A row's own day where a reading is that day, else the best formats'.
    auto preferred = [&](std::size_t i) {
        const QVector<QDate> read = dates(rows[i].DateS);
        if (rows[i].AddedOn.isValid() && read.contains(rows[i].AddedOn)) return rows[i].AddedOn;
        return best < 0 ? QDate() : read[best];
    };

    // First the rows their preferred reading leads to a file: those files
    // are theirs. Then every other row, to a file nobody has or to none.
    std::vector<QDateTime> stamps(n);
    std::vector<std::size_t> rest;
    QSet<QString> claimed;
    auto take = [&](std::size_t i, QDate d) {
        const QString taken = name(i, d);
        files.remove(taken);
        claimed.insert(taken);
        stamps[i] = QDateTime(d, times[i]);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!times[i].isValid() || candidates == 0) continue;
        const QDate d = preferred(i);
        if (d.isValid() && files.contains(name(i, d))) take(i, d);
        else rest.push_back(i);
    }
    for (const std::size_t i : rest) {
        const QVector<QDate> read = dates(rows[i].DateS);
        QList<QDate> withFile;  // readings that lead to a file no row has
        QList<QDate> free;      // readings that lead to no row's file
        for (const QDate& d : read) {
            if (!d.isValid() || free.contains(d)) continue;
            const QString file = name(i, d);
            if (claimed.contains(file)) continue;
            free << d;
            if (files.contains(file)) withFile << d;
        }
        if (withFile.size() == 1) take(i, withFile.front());
        else if (free.contains(preferred(i))) take(i, preferred(i));
        else if (free.size() == 1) take(i, free.front());
    }
    return stamps;
}

}  // namespace qvr
