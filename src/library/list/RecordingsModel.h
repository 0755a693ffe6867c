#pragma once
// The rows of the current folder as the list grid shows them: one row per
// recording, the seven fields as columns, marked rows on the button-face
// colour. Read-only.

#include <QAbstractTableModel>
#include <QColor>

namespace qvr {

class TCatalogueTable;
class TSelectedIds;

class TRecordingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TRecordingsModel(TCatalogueTable& table, TSelectedIds& marks, QObject* parent = nullptr);

    // Columns, in the order the list declares them.
    enum TColumn { kId, kDateS, kTimeS, kDuration, kComment, kFolderId, kChannel, kColumnCount };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text colour of the grid's font (invalid: the palette's).
    void SetTextColor(const QColor& color);

private:
    void MarksChanged();

    TCatalogueTable& table_;
    TSelectedIds& marks_;
    QColor textColor_;
};

}  // namespace qvr
