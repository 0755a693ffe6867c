#pragma once
// The folder tree on the left of the main window: one node per folder, each
// carrying its folder's "FolderID"; the name edit; dragging folders about
// and dropping recordings onto them.

#include "library/tree/TreeFile.h"

#include <QIcon>
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include <functional>
#include <vector>

class QDrag;
class QMimeData;

namespace qvr {

class TFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFolderTree(QWidget* parent = nullptr);

    static constexpr int kFolderIdRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kKeepRole = Qt::UserRole + 2;

    // A node named `name` for `folderId`, as child `index` of `parent`
    // (top level when null; at the end when index is -1), with image 1.
    QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, int index, const QString& name, const QString& folderId);
    static QString FolderId(const QTreeWidgetItem* node);
    // Image 0 is shown for the selected node, a node's own image otherwise.
    static int ImageIndex(const QTreeWidgetItem* node);
    void SetImageIndex(QTreeWidgetItem* node, int index);
    QIcon Image(int index) const { return index == 0 ? images_[0] : images_[1]; }
    QTreeWidgetItem* FirstNode() const { return topLevelItem(0); }
    static int Level(const QTreeWidgetItem* node);
    static bool IsBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor);
    // Every node, each before its children.
    std::vector<QTreeWidgetItem*> Nodes() const;
    static std::vector<QTreeWidgetItem*> Subtree(QTreeWidgetItem* node);
    std::vector<TTreeNodeRecord> Records() const;
    // A folder marked "Keep", and every folder below it, is left alone by
    // retention.
    static bool Kept(const QTreeWidgetItem* node);
    static void SetKept(QTreeWidgetItem* node, bool keep);
    QStringList KeptFolderIds() const;
    // Replaces every node by `nodes` (levels as ShapeTree leaves them).
    void Build(const std::vector<TTreeNodeRecord>& nodes);
    void ExpandWithEverythingBelow(QTreeWidgetItem* node);

    // Names are edited only while label editing is on.
    bool LabelEditing() const { return labelEditing_; }
    void SetLabelEditing(bool on) { labelEditing_ = on; }
    void StartNameEdit(QTreeWidgetItem* node);

    // Whether `data` may be dropped onto `target` (dragging over the tree).
    bool AcceptsDrop(const QMimeData* data, const QTreeWidgetItem* target) const;
    // Puts `node` (with everything below it) just before `target` under the
    // same parent, or as the first child of `target`; expanded states stay.
    void MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* target, bool beforeTarget);
    // Whether `x` (viewport coordinates) lies left of `node`'s text.
    bool LeftOfText(const QTreeWidgetItem* node, int x) const;
    // The node being dragged while a drag from this tree runs.
    QTreeWidgetItem* DraggedNode() const { return dragged_; }
    // Starts dragging `node`; RunDrag does the drag (QDrag::exec unless a
    // test put its own there).
    void DragNode(QTreeWidgetItem* node);
    std::function<void(QDrag&)> RunDrag;

signals:
    // A name edit ended with the new text in the node.
    void NameEditConfirmed(QTreeWidgetItem* node);
    void RecordingsDropped(const QString& folderId);
    // Any drop on the tree is over.
    void DropDone();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void ShowImages(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    QIcon images_[2];
    bool labelEditing_ = false;
    QPersistentModelIndex editing_;
    QTreeWidgetItem* dragged_ = nullptr;
};

}  // namespace qvr
