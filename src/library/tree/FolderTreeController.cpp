/*
 * Ties the folder tree widget to the catalogue's folders and recordings tables through the shared
 * tree actions and a pop-up menu. StartUp fills the tree from the older Tree.d, which is imported
 * once and then removed, or from Tree.ini. When the catalogue has just created its folders table,
 * StartUp rebuilds the folder rows from Tree.ini instead. It then adds a node for each folder row
 * the tree lacks. Adding, renaming and deleting nodes change the matching folder rows and
 * recordings and save those tables, while the tree file is written by SaveTree or left to the
 * owner through MarkTreeSavePending. The selection sets the catalogue's current folder and which
 * actions are enabled.
 */
#include "library/tree/FolderTreeController.h"

#include "library/LibraryActions.h"
#include "library/catalogue/Catalogue.h"
#include "library/tree/FolderTree.h"
#include "profile/ProgramState.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSet>

namespace qvr {

const QString TFolderTreeController::kTreeFile = QStringLiteral("Tree.ini");
const QString TFolderTreeController::kLegacyTreeFile = QStringLiteral("Tree.d");

namespace {

const QString kFolderName = QStringLiteral("FolderName");

}  // namespace

TFolderTreeController::TFolderTreeController(TFolderTree& tree, TCatalogue& catalogue, const TTreeActions& actions,
                                             QObject* parent)
    : QObject(parent), tree_(tree), catalogue_(catalogue), actions_(actions)
{
    const TTreeActions& a = actions_;
    // Each action's triggered signal is bound to one member handler.
    const std::pair<QAction*, void (TFolderTreeController::*)()> handlers[] = {
        {a.AddNode1, &TFolderTreeController::AddNode},         {a.AddChildNode1, &TFolderTreeController::AddChildNode},
        {a.InsertNode1, &TFolderTreeController::InsertNode},   {a.DeleteNode1, &TFolderTreeController::DeleteNode},
        {a.RenameNode1, &TFolderTreeController::RenameNode},   {a.ExpandNode1, &TFolderTreeController::ExpandNode},
        {a.CollapseNode1, &TFolderTreeController::CollapseNode}, {a.ExpandAll1, &TFolderTreeController::ExpandAll},
        {a.CollapseAll1, &TFolderTreeController::CollapseAll},
    };
    for (const auto& [action, handler] : handlers) connect(action, &QAction::triggered, this, handler);
    // These four actions always apply; NodeSelected enables or disables the others as the
    // selection changes.
    for (QAction* action : {a.AddNode1, a.AddChildNode1, a.ExpandAll1, a.CollapseAll1}) action->setEnabled(true);

    // The pop-up menu holds the menu's items in the menu's order.
    popup_ = new QMenu(&tree_);
    popup_->addActions({a.AddNode1, a.AddChildNode1, a.InsertNode1, a.DeleteNode1, a.RenameNode1});
    popup_->addSeparator();
    popup_->addActions({a.ExpandNode1, a.CollapseNode1});
    popup_->addSeparator();
    popup_->addActions({a.ExpandAll1, a.CollapseAll1});
    KeepNode1 = new QAction(QStringLiteral("Keep"), popup_);
    KeepNode1->setObjectName(QStringLiteral("KeepNode1"));
    // Being checkable, Keep passes its new checked state to KeepNode through triggered.
    KeepNode1->setCheckable(true);
    connect(KeepNode1, &QAction::triggered, this, &TFolderTreeController::KeepNode);
    popup_->addSeparator();
    popup_->addAction(KeepNode1);
    tree_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(tree_.viewport()->mapToGlobal(at)); });

    connect(&tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { NodeSelected(current); });
    connect(&tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* n) { UpdateExpandActions(n); });
    connect(&tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* n) { UpdateExpandActions(n); });
    connect(&tree_, &TFolderTree::NameEditConfirmed, this, &TFolderTreeController::NameEditConfirmed);
    connect(&tree_, &TFolderTree::RecordingsDropped, this, [this](const QString& folderId) {
        // Without a MoveRecordingsTo handler, dropped recordings are ignored.
        if (MoveRecordingsTo) MoveRecordingsTo(folderId);
    });
    connect(&tree_, &TFolderTree::DropDone, this, [this] {
        if (ClearDragArmed) ClearDragArmed();
    });
    // Sets the enabled states for an empty selection before anything is loaded.
    NodeSelected(nullptr);
}

QString TFolderTreeController::StartUp(const TCatalogue::TOpenReport& opened)
{
    // A freshly created folders table holds only General, so the tree starts as that single node,
    // selected.
    if (opened.FoldersCreated) {
        tree_.clear();
        tree_.setCurrentItem(tree_.NewNode(nullptr, -1, TCatalogue::kGeneral, opened.GeneralFolderId));
    }
    QString broken;
    // Tree.d is used when both files exist.
    if (QFile::exists(AppFile(kLegacyTreeFile))) {
        broken = ImportLegacyTree();
    } else if (QFile::exists(AppFile(kTreeFile))) {
        // With a fresh folders table the identifiers in Tree.ini match no row, so the folder rows
        // are recreated from it instead of merely loading it.
        broken = opened.FoldersCreated ? RebuildFolders(opened.GeneralFolderId) : LoadTree();
    }
    ShowEveryFolder();
    tree_.SetLabelEditing(false);
    if (!tree_.currentItem() && tree_.FirstNode()) tree_.setCurrentItem(tree_.FirstNode());
    // The catalogue follows the node shown as selected.
    NodeSelected(tree_.currentItem());
    return broken;
}

QString TFolderTreeController::RebuildFolders(const QString& generalId)
{
    // The folders table started afresh, but Tree.ini still knows each
    // folder's name and the identifier its recordings carry.
    const TTreeFileContents contents = LoadTreeFile(AppFile(kTreeFile));
    // An empty node list leaves the tree as the General node made by StartUp.
    if (contents.Nodes.empty()) return QString();
    std::vector<TTreeNodeRecord> nodes = contents.Nodes;
    TCatalogueTable& folders = catalogue_.Folders();
    for (TTreeNodeRecord& node : nodes) {
        // An empty identifier, or one already in the table, gets a new key. Otherwise the old
        // identifier is kept, so its recordings still point to this folder.
        const bool taken = node.FolderId.isEmpty() || folders.Locate(TCatalogue::kFolderId, node.FolderId);
        folders.Append();
        if (taken) node.FolderId = folders.NewKey();
        folders.SetFieldValue(TCatalogue::kFolderId, node.FolderId);
        folders.SetFieldValue(kFolderName, node.Name);
        folders.Post();
    }
    if (nodes.front().Name == TCatalogue::kGeneral) {
        // The old "General" comes back with its own identifier.
        if (folders.Locate(TCatalogue::kFolderId, generalId)) folders.Delete();
    } else {
        // Without a General node first, the fresh General is put in front at level 0, so the
        // rebuilt tree starts with it.
        nodes.insert(nodes.begin(), TTreeNodeRecord{0, TCatalogue::kGeneral, generalId, false});
    }
    catalogue_.SaveTable(folders);
    tree_.Build(nodes);
    // Build replaced StartUp's node, so the first node is selected again.
    tree_.setCurrentItem(tree_.FirstNode());
    return BrokenTreeMessage(contents);
}

void TFolderTreeController::ShowEveryFolder()
{
    // A folder row without a node (its tree file lost or cut short), and
    // recordings whose folder row is gone, would be out of reach.
    QSet<QString> shown;
    for (QTreeWidgetItem* node : tree_.Nodes()) shown.insert(TFolderTree::FolderId(node));
    catalogue_.AdoptOrphanRecordings();
    TCatalogueTable& folders = catalogue_.Folders();
    const int idField = folders.FieldIndex(TCatalogue::kFolderId);
    const int nameField = folders.FieldIndex(kFolderName);
    for (int i = 0; i < folders.RecordCount(); ++i) {
        const QString id = folders.Value(i, idField).toString();
        // A folder row already shown, or added earlier in this loop, is skipped, so an identifier
        // gets at most one node.
        if (shown.contains(id)) continue;
        // Missing folders are appended at the top level.
        tree_.NewNode(nullptr, -1, folders.Value(i, nameField).toString(), id);
        shown.insert(id);
    }
}

void TFolderTreeController::SaveTree()
{
    SaveTreeFile(AppFile(kTreeFile), tree_.Records());
}

QString TFolderTreeController::BrokenTreeMessage(const TTreeFileContents& contents)
{
    if (!contents.Broken) return QString();
    return QStringLiteral("Error loading the folder tree: node %1 is more than one level below the "
                          "node before it. The folders from there on are not shown.")
        .arg(contents.BrokenAt);
}

QString TFolderTreeController::LoadTree()
{
    const TTreeFileContents contents = LoadTreeFile(AppFile(kTreeFile));
    tree_.Build(contents.Nodes);
    return BrokenTreeMessage(contents);
}

QString TFolderTreeController::ImportLegacyTree()
{
    QFile file(AppFile(kLegacyTreeFile));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const TTreeFileContents contents = ParseLegacyTree(file.readAll());
    file.close();
    tree_.Build(contents.Nodes);
    // The first node's stored image becomes 0, so it shows the open icon even when not selected.
    if (QTreeWidgetItem* first = tree_.FirstNode()) tree_.SetImageIndex(first, 0);
    AttachFoldersByName();
    // The tree is safe in Tree.ini before its only other copy goes.
    SaveTree();
    QFile::remove(AppFile(kLegacyTreeFile));
    return BrokenTreeMessage(contents);
}

void TFolderTreeController::AttachFoldersByName()
{
    TCatalogueTable& folders = catalogue_.Folders();
    const int idField = folders.FieldIndex(TCatalogue::kFolderId);
    const int nameField = folders.FieldIndex(kFolderName);
    QSet<int> taken;
    for (QTreeWidgetItem* node : tree_.Nodes()) {
        int row = -1;
        for (int i = 0; i < folders.RecordCount() && row < 0; ++i) {
            // Matching is by name, taking the first unused row, so two nodes with the same name
            // take two different rows in table order.
            if (!taken.contains(i) && folders.Value(i, nameField).toString() == node->text(0)) row = i;
        }
        QString id;
        if (row >= 0) {
            taken.insert(row);
            id = folders.Value(row, idField).toString();
        } else {
            // A node whose folder row is gone gets a folder of its own, so
            // that it can be used (and renamed) like any other.
            folders.Append();
            id = folders.NewKey();
            folders.SetFieldValue(TCatalogue::kFolderId, id);
            folders.SetFieldValue(kFolderName, node->text(0));
            folders.Post();
            catalogue_.SaveTable(folders);
            // The new row is marked taken so that a later node with the same name does not claim
            // it.
            taken.insert(folders.CurrentRow());
        }
        node->setData(0, TFolderTree::kFolderIdRole, id);
    }
}

void TFolderTreeController::NodeSelected(QTreeWidgetItem* node)
{
    // The catalogue moves to the selected folder; a null selection leaves it where it was.
    if (node) catalogue_.LocateFolder(TFolderTree::FolderId(node));
    const bool notFirst = node && node != tree_.FirstNode();
    // With nothing selected Insert stays enabled, and AddFolder then appends at top level. On the
    // first node it is off, so nothing is inserted before that node.
    actions_.InsertNode1->setEnabled(!node || notFirst);
    actions_.RenameNode1->setEnabled(notFirst);
    actions_.DeleteNode1->setEnabled(notFirst);
    // A folder kept because one above it is can only be released there.
    KeepNode1->setChecked(node && TFolderTree::Kept(node));
    KeepNode1->setEnabled(node && !(node->parent() && TFolderTree::Kept(node->parent())));
    UpdateExpandActions(node);
}

void TFolderTreeController::KeepNode(bool keep)
{
    QTreeWidgetItem* node = tree_.currentItem();
    if (!node) return;
    TFolderTree::SetKept(node, keep);
    // Written at once: a mark lost to a crash could let retention delete
    // what the user meant to keep.
    try {
        SaveTree();
    } catch (const std::exception& e) {
        // After a failed write the tree is left to be saved later, and the user is told.
        if (MarkTreeSavePending) MarkTreeSavePending();
        if (User) User->Fail(QString::fromStdString(e.what()));
    }
}

void TFolderTreeController::UpdateExpandActions(QTreeWidgetItem* node)
{
    // Expand and Collapse are enabled only for a node with children, each only for the state it
    // can change.
    const bool children = node && node->childCount() > 0;
    actions_.ExpandNode1->setEnabled(children && !node->isExpanded());
    actions_.CollapseNode1->setEnabled(children && node->isExpanded());
}

void TFolderTreeController::AddFolder(TPlacement placement)
{
    TCatalogueTable& folders = catalogue_.Folders();
    // The folder row is saved before its node exists; its name stays empty until the name edit is
    // confirmed.
    folders.Append();
    const QString id = folders.NewKey();
    folders.SetFieldValue(TCatalogue::kFolderId, id);
    folders.SetFieldValue(kFolderName, QString());
    folders.Post();
    catalogue_.SaveTable(folders);

    QTreeWidgetItem* selected = tree_.currentItem();
    QTreeWidgetItem* node = nullptr;
    if (!selected) {
        node = tree_.NewNode(nullptr, -1, QString(), id);
    } else if (placement == TPlacement::Sibling) {
        node = tree_.NewNode(selected->parent(), -1, QString(), id);
    } else if (placement == TPlacement::Child) {
        node = tree_.NewNode(selected, -1, QString(), id);
        // The selected node and everything below it are expanded so the new child is visible.
        tree_.ExpandWithEverythingBelow(selected);
    } else {
        QTreeWidgetItem* parent = selected->parent();
        // The new node takes the selected node's index and pushes it down. For example, if the
        // selected node is child 2, the new node becomes child 2 and the selected node child 3.
        const int at = parent ? parent->indexOfChild(selected) : tree_.indexOfTopLevelItem(selected);
        node = tree_.NewNode(parent, at, QString(), id);
    }
    // Label editing must be on before StartNameEdit, which does nothing otherwise.
    tree_.SetLabelEditing(true);
    tree_.setCurrentItem(node);
    tree_.StartNameEdit(node);
}

void TFolderTreeController::AddNode()
{
    AddFolder(TPlacement::Sibling);
}

void TFolderTreeController::AddChildNode()
{
    AddFolder(TPlacement::Child);
}

void TFolderTreeController::InsertNode()
{
    AddFolder(TPlacement::Before);
}

void TFolderTreeController::RenameNode()
{
    QTreeWidgetItem* node = tree_.currentItem();
    if (!node) return;
    // General is recognised by its name, not by its position.
    if (node->text(0) == TCatalogue::kGeneral) {
        if (User) User->Tell(QStringLiteral("General folder can not be renamed"));
        return;
    }
    tree_.SetLabelEditing(true);
    tree_.StartNameEdit(node);
    tree_.SetImageIndex(node, 1);
}

void TFolderTreeController::NameEditConfirmed(QTreeWidgetItem* node)
{
    // The node's own folder row takes the name; a node whose folder row is
    // gone changes only in the tree.
    if (catalogue_.LocateFolder(TFolderTree::FolderId(node))) {
        TCatalogueTable& folders = catalogue_.Folders();
        folders.Edit();
        folders.SetFieldValue(kFolderName, node->text(0));
        folders.Post();
        catalogue_.SaveTable(folders);
    }
    tree_.SetLabelEditing(false);
    // The tree file is not written here; the owner is asked to save it later.
    if (MarkTreeSavePending) MarkTreeSavePending();
}

void TFolderTreeController::DeleteNode()
{
    QTreeWidgetItem* node = tree_.currentItem();
    if (!node) return;
    if (node->text(0) == TCatalogue::kGeneral) {
        if (User) User->Tell(QStringLiteral("General folder can not be deleted"));
        return;
    }
    if (!User || !User->Confirm(QStringLiteral("Delete node? All of your files will be deleted \n"
                                               "All of child nodes and files if existing will be also deleted"))) {
        return;
    }
    // DeletingFolder is raised for the whole deletion and cleared on both the normal and the
    // failing exit.
    DeletingFolder = true;
    try {
        // Deepest nodes first: should a file operation stop the deletion, the
        // tree still shows every folder that is left.
        std::vector<QTreeWidgetItem*> nodes = TFolderTree::Subtree(node);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            // Each folder's recordings and row go before its node is freed; children come first,
            // so each node is already empty of children when deleted.
            DeleteFolderOf(*it);
            delete *it;
        }
    } catch (const std::exception& e) {
        DeletingFolder = false;
        // The tree is saved as it stands, so the file matches the folders already deleted.
        SaveTree();
        if (User) User->Fail(QString::fromStdString(e.what()));
        return;
    }
    DeletingFolder = false;
    tree_.viewport()->update();
    SaveTree();
}

void TFolderTreeController::DeleteFolderOf(QTreeWidgetItem* node)
{
    const QString id = TFolderTree::FolderId(node);
    // Recordings are cleared even when the folder row is missing; only a located row is deleted
    // below.
    const bool located = catalogue_.LocateFolder(id);
    TCatalogueTable& recordings = catalogue_.Recordings();
    {
        TControlsDisabled quiet(recordings);
        TCatalogueBatch batch(recordings);
        recordings.First();
        // Only a record that is kept advances with Next; after Delete, the loop tests whatever
        // record is now at the current position.
        while (recordings.RecordCount() > 0 && !recordings.Eof()) {
            if (recordings.FieldText(TCatalogue::kFolderId) == id) recordings.Delete();
            else recordings.Next();
        }
        batch.Commit();
    }
    catalogue_.SaveTable(recordings);
    if (located) {
        TCatalogueTable& folders = catalogue_.Folders();
        folders.Delete();
        catalogue_.SaveTable(folders);
    }
}

void TFolderTreeController::ExpandNode()
{
    if (QTreeWidgetItem* node = tree_.currentItem(); node && !node->isExpanded()) node->setExpanded(true);
}

void TFolderTreeController::CollapseNode()
{
    if (QTreeWidgetItem* node = tree_.currentItem(); node && node->isExpanded()) node->setExpanded(false);
}

void TFolderTreeController::ExpandAll()
{
    tree_.expandAll();
}

void TFolderTreeController::CollapseAll()
{
    tree_.collapseAll();
}

}  // namespace qvr
