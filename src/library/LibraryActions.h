#pragma once
// The actions the folder tree and the recording list work with. The main
// window creates them in its menus; the library enables them and runs them.

class QAction;

namespace qvr {

// The " &Tree " menu and the tree's pop-up menu.
struct TTreeActions {
    QAction* AddNode1 = nullptr;
    QAction* AddChildNode1 = nullptr;
    QAction* InsertNode1 = nullptr;
    QAction* DeleteNode1 = nullptr;
    QAction* RenameNode1 = nullptr;
    QAction* ExpandNode1 = nullptr;
    QAction* CollapseNode1 = nullptr;
    QAction* ExpandAll1 = nullptr;
    QAction* CollapseAll1 = nullptr;
};

// The File menu's entries that act on the recording list.
struct TListActions {
    QAction* Memo1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* MoveTo1 = nullptr;
    QAction* CopyToFolder1 = nullptr;
    QAction* EmailWav1 = nullptr;
    QAction* Search1 = nullptr;
};

}  // namespace qvr
