#pragma once
// The disk-folder chooser of the settings dialog: the folders of the file
// system, kept up to date, to pick the storage folder from.

#include <QDialog>

class QFileSystemModel;
class QTreeView;

namespace qvr {

class TfmSelectFolder : public QDialog {
    Q_OBJECT
public:
    explicit TfmSelectFolder(QWidget* parent = nullptr);

    // Shows the dialog with `start` (or the home folder) selected. "Ok"
    // gives the full path of the selected folder, "Cancel" an empty string.
    QString Execute(const QString& start = {});

    void SelectPath(const QString& path);
    QString SelectedPath() const;

    QTreeView* ShellTreeView1 = nullptr;

private:
    QFileSystemModel* folders_ = nullptr;
};

extern TfmSelectFolder* fmSelectFolder;

}  // namespace qvr
