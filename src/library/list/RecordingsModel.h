#pragma once
// The rows of the current folder as the list grid shows them: one row per
// recording, the seven fields as columns, marked rows on the button-face
// colour, and the caller, looked up from the comment when a row is shown
// (so a new name for a number renames its past calls). Read-only.

#include <QAbstractTableModel>
#include <QColor>

#include <functional>

namespace qvr {

class TCatalogueTable;
class TSelectedIds;

class TRecordingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TRecordingsModel(TCatalogueTable& table, TSelectedIds& marks, QObject* parent = nullptr);

    // Columns, in the order the list declares them.
    enum TColumn { kId, kDateS, kTimeS, kDuration, kComment, kFolderId, kChannel, kCaller, kColumnCount };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text colour of the grid's font (invalid: the palette's).
    void SetTextColor(const QColor& color);
    // Who a comment's call came from; the Caller column is empty without it.
    void SetCallerLookup(std::function<QString(const QString& comment)> callerOf);
    QString CallerAt(int row) const;
    // The lookup gives other names now: the column is shown again.
    void CallersChanged();

private:
    void MarksChanged();

    TCatalogueTable& table_;
    TSelectedIds& marks_;
    QColor textColor_;
    std::function<QString(const QString&)> callerOf_;
};

}  // namespace qvr
