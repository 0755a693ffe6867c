#pragma once
// The move dialog: a copy of the folder tree to pick the folder the list's
// rows move to.

#include <QDialog>

namespace qvr {

class TFolderTree;

class TMoveToForm : public QDialog {
    Q_OBJECT
public:
    explicit TMoveToForm(QWidget* parent = nullptr);

    // Shows the dialog with a copy of `source` (names, identifiers, folder
    // images), every node expanded. OK gives the selected node's "FolderID"
    // (empty when none is selected); Cancel gives an empty string.
    QString Execute(const TFolderTree& source);

    TFolderTree* TreeView1 = nullptr;
    QString Result;
};

extern TMoveToForm* MoveToForm;

}  // namespace qvr
