/*
 * Presents the catalogue's recordings table to the grid as a flat Qt table model that keeps no
 * rows of its own: each cell is read from the table when it is asked for. The table's AboutTo
 * signals and their paired done signals become Qt's begin and end calls, so the table must emit
 * each pair around its change. Marked rows get the palette's button colour as background, and the
 * Caller column is computed from the comment by a lookup function. Changes to the marks, the
 * colour or the lookup are reported as dataChanged over a whole column or the whole table.
 */
#include "library/list/RecordingsModel.h"

#include "library/catalogue/CatalogueTable.h"
#include "library/catalogue/SelectedIds.h"

#include <QGuiApplication>
#include <QPalette>

namespace qvr {

TRecordingsModel::TRecordingsModel(TCatalogueTable& table, TSelectedIds& marks, QObject* parent)
    : QAbstractTableModel(parent), table_(table), marks_(marks)
{
    connect(&table_, &TCatalogueTable::AboutToReset, this, [this] { beginResetModel(); });
    connect(&table_, &TCatalogueTable::Reset, this, [this] { endResetModel(); });
    // Rows go in and out one at a time; only the row number given by the AboutTo signal is
    // reported.
    connect(&table_, &TCatalogueTable::AboutToInsert, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&table_, &TCatalogueTable::Inserted, this, [this] { endInsertRows(); });
    connect(&table_, &TCatalogueTable::AboutToRemove, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&table_, &TCatalogueTable::Removed, this, [this] { endRemoveRows(); });
    connect(&table_, &TCatalogueTable::RowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, kColumnCount - 1)); });
    connect(&marks_, &TSelectedIds::Changed, this, &TRecordingsModel::MarksChanged);
}

int TRecordingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.RecordCount();
}

int TRecordingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TRecordingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == kCaller) return CallerAt(index.row());
        // Model columns equal table field indexes here, so the column constants must keep the
        // table's field order; kCaller is the only column that is computed.
        return table_.Value(index.row(), index.column()).toString();
    case Qt::BackgroundRole:
        // A mark is matched by the row's Id value, not by the row's position.
        if (marks_.Contains(table_.Value(index.row(), kId).toString()))
            return QGuiApplication::palette().color(QPalette::Button);
        return {};
    // An invalid colour returns no foreground, which leaves the view's own text colour.
    case Qt::ForegroundRole: return textColor_.isValid() ? QVariant(textColor_) : QVariant();
    default: return {};
    }
}

QVariant TRecordingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Indexed by the column constants, so this order must match theirs.
    static const char* const kNames[kColumnCount] = {"Id",      "DateS",    "TimeS",   "Duration",
                                                     "Comment", "FolderID", "Channel", "Caller"};
    return section >= 0 && section < kColumnCount ? QString::fromLatin1(kNames[section]) : QVariant();
}

Qt::ItemFlags TRecordingsModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but not edited.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void TRecordingsModel::SetTextColor(const QColor& color)
{
    textColor_ = color;
    // Skipped on an empty model, where index(rowCount() - 1, ...) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::ForegroundRole});
}

void TRecordingsModel::SetCallerLookup(std::function<QString(const QString&)> callerOf)
{
    callerOf_ = std::move(callerOf);
    CallersChanged();
}

QString TRecordingsModel::CallerAt(int row) const
{
    // Without a lookup the Caller cells are empty.
    return callerOf_ ? callerOf_(table_.Value(row, kComment).toString()) : QString();
}

void TRecordingsModel::CallersChanged()
{
    if (rowCount() > 0) emit dataChanged(index(0, kCaller), index(rowCount() - 1, kCaller), {Qt::DisplayRole});
}

void TRecordingsModel::MarksChanged()
{
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::BackgroundRole});
}

}  // namespace qvr
