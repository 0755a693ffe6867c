#pragma once
// What the folder tree does with the catalogue: building the tree at
// start-up (from Tree.ini or an old Tree.d), saving it, the " &Tree " actions
// with their enabling rules, the name edit, and deleting a folder with
// everything in it.

#include "library/LibraryUser.h"
#include "library/catalogue/Catalogue.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace qvr {

class TFolderTree;
struct TTreeActions;
struct TTreeFileContents;

class TFolderTreeController : public QObject {
    Q_OBJECT
public:
    TFolderTreeController(TFolderTree& tree, TCatalogue& catalogue, const TTreeActions& actions,
                          QObject* parent = nullptr);

    static const QString kTreeFile;        // "Tree.ini"
    static const QString kLegacyTreeFile;  // "Tree.d"

    // After OpenCatalogue: the tree from an old Tree.d (imported once) or
    // from Tree.ini; when the folders table was just made, its rows are made
    // again from Tree.ini, or it holds "General" alone. Every folder row
    // gets a node, and recordings whose folder is gone go into one folder
    // made for them. The first node is selected. A tree file cut short at a
    // node that skips a level gives the message to show (empty otherwise).
    QString StartUp(const TCatalogue::TOpenReport& opened);
    // Writes the tree to Tree.ini.
    void SaveTree();
    // Rebuilds the tree from Tree.ini; the message of a broken file, as StartUp.
    QString LoadTree();
    // Rebuilds the tree from an old Tree.d, gives each node its folder (by
    // name), writes Tree.ini and only then deletes Tree.d; the message of a
    // broken file, as StartUp.
    QString ImportLegacyTree();

    // The actions of the " &Tree " menu and the tree's pop-up menu.
    void AddNode();
    void AddChildNode();
    void InsertNode();
    void DeleteNode();
    void RenameNode();
    void ExpandNode();
    void CollapseNode();
    void ExpandAll();
    void CollapseAll();

    // "Keep" (pop-up menu only): marks the selected folder, and what lies
    // below it, as one retention never deletes from.
    void KeepNode(bool keep);
    QAction* KeepNode1 = nullptr;

    QMenu* PopupMenu() const { return popup_; }

    // True while "Delete node..." removes nodes.
    bool DeletingFolder = false;
    // The main window's TreeSavePending: the idle hook saves the tree.
    std::function<void()> MarkTreeSavePending;
    // The list's move of its current and marked rows into a folder.
    std::function<void(const QString& folderId)> MoveRecordingsTo;
    // The list's drag-armed state is cleared after any drop.
    std::function<void()> ClearDragArmed;
    // Who is told that "General" stays, and asked before a folder goes.
    TLibraryUser* User = nullptr;

private:
    enum class TPlacement { Sibling, Child, Before };
    void AddFolder(TPlacement placement);
    void NodeSelected(QTreeWidgetItem* node);
    void UpdateExpandActions(QTreeWidgetItem* node);
    void NameEditConfirmed(QTreeWidgetItem* node);
    void DeleteFolderOf(QTreeWidgetItem* node);
    void AttachFoldersByName();
    QString RebuildFolders(const QString& generalId);
    void ShowEveryFolder();
    static QString BrokenTreeMessage(const TTreeFileContents& contents);

    TFolderTree& tree_;
    TCatalogue& catalogue_;
    const TTreeActions& actions_;
    QMenu* popup_ = nullptr;
};

}  // namespace qvr
