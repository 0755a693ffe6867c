#include "library/list/ListHeader.h"

#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>

namespace qvr {

TListHeader::TListHeader(QTableView& grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid)
{
    setObjectName(QStringLiteral("HeaderControl1"));
    auto* sections = new QStandardItemModel(0, 4, this);
    sections->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Duration"),
                                         QStringLiteral("Memo")});
    setModel(sections);
    setSectionsClickable(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStretchLastSection(true);
    // The list below gets the rest of the panel.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const int widths[] = {80, 80, 75, 1000};
    for (int i = 0; i < 4; ++i) resizeSection(i, widths[i]);
    connect(this, &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { grid_.setColumnWidth(section + 1, size); });
}

QSize TListHeader::sizeHint() const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.text = QStringLiteral("Duration");
    option.fontMetrics = fontMetrics();
    QSize hint = QHeaderView::sizeHint();
    hint.setHeight(style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).height());
    return hint;
}

QSize TListHeader::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void TListHeader::FollowColumnWidths()
{
    for (int i = 0; i < 3; ++i) resizeSection(i, grid_.columnWidth(i + 1));
}

}  // namespace qvr
