/*
 * Finds texts that do not fit their controls in a shown window. ClippedTexts walks every
 * descendant widget, skips hidden or zero-sized ones, checks that each lies inside the window,
 * then dispatches on its type to one checker that measures the text with the widget's font metrics
 * against the room the widget gives it. Every checker appends one Describe line per problem to the
 * shared list. SaveWindowPicture stores a grab of the window under a folder named by ScaleName, so
 * pictures at different font resolutions are kept apart.
 */
#include "support/WindowFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

namespace qvr::test {

namespace {

QString Describe(const QWidget* w, const QString& text, QSize need, QSize room)
{
    QString name = w->objectName();
    // Unnamed widgets are named by their class; the text is cut to 40 characters to keep each line
    // short.
    if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
    return QStringLiteral("%1 '%2': text %3 x %4, room %5 x %6")
        .arg(name, text.left(40))
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

bool Shown(const QWidget* w)
{
    // A zero-sized widget has no room to judge, so it counts as not shown.
    return w->isVisible() && w->width() > 0 && w->height() > 0;
}

void CheckLabel(const QLabel* label, QStringList& clipped)
{
    if (label->text().isEmpty()) return;
    // Same rule as QLabel's own AutoText detection, so the label is measured the way it is drawn.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich) {
        // Laid out as a document: the label's own hint is what it needs.
        const QSize need = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
        if (need.width() > label->width() || need.height() > label->height())
            clipped << Describe(label, label->text(), need, label->size());
        return;
    }
    // contentsRect already leaves out the frame; the label's margin is taken off all four sides as
    // well.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    const QFontMetrics fm(label->font());
    QSize need;
    if (label->wordWrap()) {
        // The huge height leaves only the width to bound the wrap; the width is then zeroed
        // because wrapping keeps it within the room, and only height is judged (three 14-pixel
        // lines need 42).
        need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | Qt::TextShowMnemonic,
                               label->text())
                   .size();
        need.setWidth(0);
    } else {
        need = fm.size(Qt::TextShowMnemonic, label->text());
    }
    if (need.width() > room.width() || need.height() > room.height())
        clipped << Describe(label, label->text(), need, room.size());
}

void CheckButton(const QAbstractButton* button, QStringList& clipped)
{
    if (button->text().isEmpty()) return;
    QSize need;
    if (qobject_cast<const QPushButton*>(button)) {
        // The style's hint holds a minimum width of its own: the text must
        // fit the contents rectangle the style draws it in.
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        need = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text());
        // An icon adds its width plus 4 pixels to what the text needs.
        if (!button->icon().isNull()) need.rwidth() += button->iconSize().width() + 4;
        if (need.width() > room.width() || need.height() > room.height())
            clipped << Describe(button, button->text(), need, room.size());
        return;
    } else {
        // Check boxes, radio and tool buttons: their hint is the room they need.
        need = button->sizeHint();
    }
    if (need.width() > button->width() || need.height() > button->height())
        clipped << Describe(button, button->text(), need, button->size());
}

void CheckGroupBox(const QGroupBox* box, QStringList& clipped)
{
    if (box->title().isEmpty()) return;
    const QFontMetrics fm(box->font());
    // Only the width is checked: the title's advance plus 16 pixels against the box width.
    const int need = fm.horizontalAdvance(box->title()) + 16;
    if (need > box->width()) clipped << Describe(box, box->title(), {need, fm.height()}, box->size());
}

void CheckTabs(const QTabBar* bar, QStringList& clipped)
{
    const QFontMetrics fm(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        const QSize need(fm.horizontalAdvance(bar->tabText(i)), fm.height());
        // The text is compared with the whole tab rectangle, so tab padding is not counted.
        const QRect room = bar->tabRect(i);
        if (need.width() > room.width() || need.height() > room.height())
            clipped << Describe(bar, bar->tabText(i), need, room.size());
    }
}

void CheckHeader(const QHeaderView* header, QStringList& clipped)
{
    // Vertical headers and headers without a model are skipped.
    if (!header->model() || header->orientation() != Qt::Horizontal) return;
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        // Hidden or zero-width sections have nothing to show and are skipped.
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0) continue;
        const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
        if (text.isEmpty()) continue;
        // The style's header margin is counted on both sides of the text.
        const QSize need(fm.horizontalAdvance(text) + 2 * margin, fm.height());
        const QSize room(header->sectionSize(i), header->height());
        if (need.width() > room.width() || need.height() > room.height())
            clipped << Describe(header, text, need, room);
    }
}

void CheckList(const QListWidget* list, QStringList& clipped)
{
    const QFontMetrics fm(list->font());
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        if (item->isHidden()) continue;
        const int need = fm.horizontalAdvance(item->text()) + (item->icon().isNull() ? 0 : list->iconSize().width());
        // Only the width is compared, against the viewport rather than the list itself.
        if (need > list->viewport()->width())
            clipped << Describe(list, item->text(), {need, fm.height()}, list->viewport()->size());
    }
}

void CheckMenuBar(const QMenuBar* bar, QStringList& clipped)
{
    // A menu that does not fit goes behind the bar's extension button.
    for (QAction* action : bar->actions()) {
        if (!action->isVisible()) continue;
        const QRect room = bar->actionGeometry(action);
        // An empty geometry or one reaching past the bar means the menu was moved behind the
        // extension button.
        if (room.isEmpty() || !bar->rect().contains(room))
            clipped << Describe(bar, action->text(), QFontMetrics(bar->font()).size(Qt::TextShowMnemonic, action->text()),
                                room.size());
    }
}

// A control that reaches past its window's edge is cut by it, whatever its text. Contents
// of scroll areas are meant to reach past their viewport and are left out.
void CheckInsideWindow(const QWidget* window, const QWidget* w, QStringList& clipped)
{
    // The walk ends at the window because every widget checked is one of its descendants; a hidden
    // ancestor also stops the check.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || !Shown(p)) return;
    const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!window->rect().contains(at))
        clipped << Describe(w, QStringLiteral("(outside its window, at %1,%2)").arg(at.x()).arg(at.y()), at.size(), window->size());
}

}  // namespace

QStringList ClippedTexts(QWidget* window)
{
    QStringList clipped;
    // findChildren is recursive, so nested widgets are checked too.
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!Shown(w)) continue;
        CheckInsideWindow(window, w, clipped);
        // Each widget goes to one checker at most; QAbstractButton covers push buttons, check
        // boxes, radio and tool buttons.
        if (auto* label = qobject_cast<QLabel*>(w)) CheckLabel(label, clipped);
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) CheckButton(button, clipped);
        else if (auto* box = qobject_cast<QGroupBox*>(w)) CheckGroupBox(box, clipped);
        else if (auto* bar = qobject_cast<QTabBar*>(w)) CheckTabs(bar, clipped);
        else if (auto* header = qobject_cast<QHeaderView*>(w)) CheckHeader(header, clipped);
        else if (auto* bar = qobject_cast<QMenuBar*>(w)) CheckMenuBar(bar, clipped);
        else if (auto* list = qobject_cast<QListWidget*>(w)) CheckList(list, clipped);
    }
    return clipped;
}

QString ScaleName()
{
    const int dpi = QFontMetrics(QFont()).fontDpi();
    // 96 dpi gives "100%", 144 dpi "150%".
    return QStringLiteral("%1%").arg(qRound(dpi * 100.0 / 96));
}

QString SaveWindowPicture(QWidget* window, const QString& name)
{
    const QString dir = QStringLiteral(QVR_BUILD_DIR) +
                        QStringLiteral("/test-artefacts/window-fit/") + ScaleName();
    // mkpath creates the missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    window->grab().save(path);
    return path;
}

}  // namespace qvr::test
