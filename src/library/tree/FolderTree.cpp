/*
 * A QTreeWidget of folder nodes, each item holding its folder identifier, stored image index and
 * keep mark in user data roles. Records and Build convert between the tree and flat records that
 * each carry a depth level; Nodes and Subtree give the same order, each parent before its
 * children. While a drag started here runs, dragged_ holds the dragged node so that AcceptsDrop
 * and dropEvent can check the move. Recordings drops are handed on as a signal carrying the
 * target's folder identifier. Name editing works only while labelEditing_ is set, and closing the
 * editor clears it again.
 */
#include "library/tree/FolderTree.h"

#include "library/DragFormats.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>

namespace qvr {

TFolderTree::TFolderTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    // The column is as wide as the widest folder name: a horizontal scroll
    // bar shows only when a name does not fit the pane.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setIndentation(20);
    setIconSize(QSize(16, 16));
    // images_[0] is the open-folder icon that the selected node shows; images_[1] is the
    // closed-folder icon that every other node shows.
    images_[0] = style()->standardIcon(QStyle::SP_DirOpenIcon);
    images_[1] = style()->standardIcon(QStyle::SP_DirClosedIcon);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    // The selected folder stays marked when the focus goes elsewhere.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    // The icons are swapped on each selection change; see ShowImages.
    connect(this, &QTreeWidget::currentItemChanged, this, &TFolderTree::ShowImages);
}

QTreeWidgetItem* TFolderTree::NewNode(QTreeWidgetItem* parent, int index, const QString& name, const QString& folderId)
{
    auto* node = new QTreeWidgetItem;
    node->setText(0, name);
    node->setData(0, kFolderIdRole, folderId);
    // A new node starts at image 1 and is editable, but with the edit triggers off an edit only
    // begins through StartNameEdit.
    node->setData(0, kImageRole, 1);
    node->setIcon(0, images_[1]);
    node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                   Qt::ItemIsDropEnabled);
    if (parent) {
        // -1 appends: under a parent with 3 children the node goes in at index 3.
        parent->insertChild(index < 0 ? parent->childCount() : index, node);
    } else {
        insertTopLevelItem(index < 0 ? topLevelItemCount() : index, node);
    }
    return node;
}

QString TFolderTree::FolderId(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kFolderIdRole).toString() : QString();
}

int TFolderTree::ImageIndex(const QTreeWidgetItem* node)
{
    // A null node counts as image 1.
    return node ? node->data(0, kImageRole).toInt() : 1;
}

void TFolderTree::SetImageIndex(QTreeWidgetItem* node, int index)
{
    node->setData(0, kImageRole, index);
    // The current node keeps the open icon, and its stored index takes effect once the selection
    // leaves it.
    if (node != currentItem()) node->setIcon(0, Image(index));
}

void TFolderTree::ShowImages(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // The node losing the selection gets back the icon of its stored index; the new current node
    // shows image 0 whatever its index.
    if (previous) previous->setIcon(0, Image(ImageIndex(previous)));
    if (current) current->setIcon(0, images_[0]);
}

int TFolderTree::Level(const QTreeWidgetItem* node)
{
    int level = 0;
    // Counts ancestors: a top-level node is level 0 and its child is level 1.
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++level;
    return level;
}

bool TFolderTree::IsBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor)
{
    // The walk starts at the parent, so a node is not below itself, and a null node is below
    // nothing.
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent()) {
        if (p == ancestor) return true;
    }
    return false;
}

std::vector<QTreeWidgetItem*> TFolderTree::Subtree(QTreeWidgetItem* node)
{
    // Pre-order: the node itself, then each child's whole subtree in child order.
    std::vector<QTreeWidgetItem*> out{node};
    for (int i = 0; i < node->childCount(); ++i) {
        const auto below = Subtree(node->child(i));
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

std::vector<QTreeWidgetItem*> TFolderTree::Nodes() const
{
    std::vector<QTreeWidgetItem*> out;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const auto below = Subtree(topLevelItem(i));
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

std::vector<TTreeNodeRecord> TFolderTree::Records() const
{
    std::vector<TTreeNodeRecord> out;
    for (QTreeWidgetItem* n : Nodes())
        out.push_back({Level(n), n->text(0), FolderId(n), n->isExpanded(), n->data(0, kKeepRole).toBool()});
    return out;
}

bool TFolderTree::Kept(const QTreeWidgetItem* node)
{
    // Walks up from the node itself, so a keep mark on the node or on any ancestor makes it kept.
    for (const QTreeWidgetItem* n = node; n; n = n->parent()) {
        if (n->data(0, kKeepRole).toBool()) return true;
    }
    return false;
}

void TFolderTree::SetKept(QTreeWidgetItem* node, bool keep)
{
    node->setData(0, kKeepRole, keep);
    node->setToolTip(0, keep ? QStringLiteral("Kept: recordings here are never deleted by retention") : QString());
}

QStringList TFolderTree::KeptFolderIds() const
{
    QStringList ids;
    for (QTreeWidgetItem* n : Nodes()) {
        // Nodes kept only through an ancestor are listed too, so the whole subtree of a kept
        // folder appears.
        if (Kept(n)) ids << FolderId(n);
    }
    return ids;
}

void TFolderTree::Build(const std::vector<TTreeNodeRecord>& nodes)
{
    clear();
    std::vector<QTreeWidgetItem*> lastAtLevel;
    std::vector<QTreeWidgetItem*> made;
    for (const TTreeNodeRecord& r : nodes) {
        // The level is clamped to 0 through the depth of the path so far, so a record sits at most
        // one level below the one before it. For example, levels 0 and 2 are built as 0 and 1, and
        // negative levels become top level.
        const size_t level = static_cast<size_t>(std::clamp<int>(r.Level, 0, static_cast<int>(lastAtLevel.size())));
        QTreeWidgetItem* node = NewNode(level == 0 ? nullptr : lastAtLevel[level - 1], -1, r.Name, r.FolderId);
        if (r.Keep) SetKept(node, true);
        // Truncating drops the deeper path entries, so a later deeper record cannot attach to a
        // stale node.
        lastAtLevel.resize(level + 1);
        lastAtLevel[level] = node;
        made.push_back(node);
    }
    // Expanding needs the children in place.
    for (size_t i = 0; i < made.size(); ++i) made[i]->setExpanded(nodes[i].Expanded);
}

void TFolderTree::ExpandWithEverythingBelow(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* n : Subtree(node)) n->setExpanded(true);
}

void TFolderTree::StartNameEdit(QTreeWidgetItem* node)
{
    // Nothing happens unless label editing was turned on first.
    if (!labelEditing_ || !node) return;
    // A persistent index lets commitData find the edited node even if rows move during the edit.
    editing_ = indexFromItem(node);
    editItem(node, 0);
}

void TFolderTree::commitData(QWidget* editor)
{
    QTreeWidget::commitData(editor);
    // The base class has already written the new text into the node, so listeners read the new
    // name.
    if (QTreeWidgetItem* node = editing_.isValid() ? itemFromIndex(editing_) : nullptr) emit NameEditConfirmed(node);
}

void TFolderTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Both confirming and cancelling end label editing; the next edit needs SetLabelEditing(true)
    // again.
    editing_ = QPersistentModelIndex();
    labelEditing_ = false;
    QTreeWidget::closeEditor(editor, hint);
}

void TFolderTree::mousePressEvent(QMouseEvent* event)
{
    // Any mouse press turns label editing off before the view handles the press.
    labelEditing_ = false;
    QTreeWidget::mousePressEvent(event);
}

bool TFolderTree::AcceptsDrop(const QMimeData* data, const QTreeWidgetItem* target) const
{
    if (!data || !target) return false;
    // Recordings may be dropped on any node, including the first.
    if (data->hasFormat(kRecordingsDragFormat)) return true;
    // A folder drop is accepted only while this tree's own drag runs, that is, while dragged_ is
    // set.
    if (!data->hasFormat(kFolderDragFormat) || !dragged_) return false;
    // "General" stays first: it is never moved and takes no folder.
    return dragged_ != FirstNode() && target != FirstNode() && target != dragged_ && !IsBelow(target, dragged_);
}

bool TFolderTree::LeftOfText(const QTreeWidgetItem* node, int x) const
{
    const QRect r = visualItemRect(node);
    // The text starts after the icon plus twice the focus frame margin. With a 16-pixel icon and a
    // 2-pixel margin, any x below the item's left edge plus 20 counts as left of the text.
    return x < r.left() + iconSize().width() + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
}

void TFolderTree::MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* target, bool beforeTarget)
{
    // A move onto the node itself, or into its own subtree, is refused.
    if (!node || !target || node == target || IsBelow(target, node)) return;
    std::vector<std::pair<QTreeWidgetItem*, bool>> expanded;
    // Expanded states are taken before the node is removed and restored after reinsertion, so the
    // move does not change them.
    for (QTreeWidgetItem* n : Subtree(node)) expanded.emplace_back(n, n->isExpanded());
    if (QTreeWidgetItem* parent = node->parent()) parent->removeChild(node);
    else takeTopLevelItem(indexOfTopLevelItem(node));
    if (beforeTarget) {
        QTreeWidgetItem* parent = target->parent();
        if (parent) parent->insertChild(parent->indexOfChild(target), node);
        else insertTopLevelItem(indexOfTopLevelItem(target), node);
    } else {
        // Otherwise the node becomes the target's first child.
        target->insertChild(0, node);
    }
    for (const auto& [n, on] : expanded) n->setExpanded(on);
}

void TFolderTree::DragNode(QTreeWidgetItem* node)
{
    if (!node) return;
    auto* data = new QMimeData;
    // The payload is the folder identifier as UTF-8; drops inside this tree use dragged_ rather
    // than reading the payload.
    data->setData(kFolderDragFormat, FolderId(node).toUtf8());
    QDrag drag(this);
    drag.setMimeData(data);
    dragged_ = node;
    if (RunDrag) RunDrag(drag);
    else drag.exec(Qt::MoveAction);
    // dragged_ is cleared once the drag returns, dropped or not, so later folder-format data is
    // refused until the next drag from here.
    dragged_ = nullptr;
}

void TFolderTree::startDrag(Qt::DropActions)
{
    // This replaces the view's built-in item drag with DragNode on the current node.
    DragNode(currentItem());
}

void TFolderTree::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Entering checks only the format; whether a given spot is a valid target is decided per
    // position in dragMoveEvent.
    if (data && (data->hasFormat(kRecordingsDragFormat) || data->hasFormat(kFolderDragFormat)))
        event->acceptProposedAction();
    else event->ignore();
}

void TFolderTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsDrop(event->mimeData(), itemAt(event->position().toPoint()))) event->acceptProposedAction();
    else event->ignore();
}

void TFolderTree::dropEvent(QDropEvent* event)
{
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* target = itemAt(at);
    const QMimeData* data = event->mimeData();
    if (!AcceptsDrop(data, target)) {
        event->ignore();
        // DropDone is emitted on refused drops as well, so whoever armed the drag can reset it.
        emit DropDone();
        return;
    }
    event->acceptProposedAction();
    if (data->hasFormat(kRecordingsDragFormat)) {
        emit RecordingsDropped(FolderId(target));
    } else {
        // A drop left of the target's text puts the node before the target; a drop anywhere else
        // makes it the target's first child.
        MoveNode(dragged_, target, LeftOfText(target, at.x()));
        // After either kind of move the target is expanded and selected.
        target->setExpanded(true);
        setCurrentItem(target);
    }
    emit DropDone();
}

}  // namespace qvr
