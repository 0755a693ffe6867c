/*
 * Draws a horizontal header from its own section model above a QTableView. columns_ maps each
 * header section to the grid column it sizes, so resizing a section sets that column's width.
 * FollowColumnWidths copies the widths back the other way, and SetCallerShown adds or removes a
 * Caller section, keeping columns_ and the section model in step.
 */
#include "library/list/ListHeader.h"

#include "library/list/RecordingsModel.h"

#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>

namespace qvr {

TListHeader::TListHeader(QTableView& grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid)
{
    setObjectName(QStringLiteral("HeaderControl1"));
    // The model holds only header labels, four sections to begin with.
    auto* sections = new QStandardItemModel(0, 4, this);
    sections->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Duration"),
                                         QStringLiteral("Memo")});
    setModel(sections);
    // Sections can't be clicked, so pressing them sorts nothing.
    setSectionsClickable(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The last section takes whatever width is left, beyond the 1000 set below.
    setStretchLastSection(true);
    // The list below gets the rest of the panel.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const int widths[] = {80, 80, 75, 1000};
    for (int i = 0; i < 4; ++i) resizeSection(i, widths[i]);
    columns_ = {TRecordingsModel::kDateS, TRecordingsModel::kTimeS, TRecordingsModel::kDuration,
                TRecordingsModel::kComment};
    connect(this, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // The bounds check guards against section indexes outside columns_.
        if (section >= 0 && section < columns_.size()) grid_.setColumnWidth(columns_[section], size);
    });
}

QSize TListHeader::sizeHint() const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    // The height is that of a section labelled "Duration" in this header's font; the width comes
    // from the base class.
    option.text = QStringLiteral("Duration");
    option.fontMetrics = fontMetrics();
    QSize hint = QHeaderView::sizeHint();
    hint.setHeight(style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).height());
    return hint;
}

QSize TListHeader::minimumSizeHint() const
{
    // A minimum width of 0 lets the panel narrow the header freely.
    return {0, sizeHint().height()};
}

void TListHeader::FollowColumnWidths()
{
    // Stops before the last section, which stretches instead of following its column.
    for (qsizetype i = 0; i + 1 < columns_.size(); ++i) resizeSection(static_cast<int>(i), grid_.columnWidth(columns_[i]));
}

void TListHeader::SetCallerShown(bool shown)
{
    auto* sections = static_cast<QStandardItemModel*>(model());
    const qsizetype at = columns_.indexOf(TRecordingsModel::kCaller);
    // at is −1 when Caller isn't shown, so a request for the current state changes nothing.
    if (shown == (at >= 0)) return;
    if (shown) {
        // Caller goes before Memo, which moves to index 4.
        constexpr int kCallerSection = 3;
        columns_.insert(kCallerSection, TRecordingsModel::kCaller);
        sections->insertColumn(kCallerSection);
        sections->setHorizontalHeaderItem(kCallerSection, new QStandardItem(QStringLiteral("Caller")));
    } else {
        columns_.removeAt(at);
        sections->removeColumn(static_cast<int>(at));
    }
    // The sections after the change have shifted, so their widths are taken again from the grid.
    FollowColumnWidths();
}

}  // namespace qvr
