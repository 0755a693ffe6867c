/*
 * A modal folder picker over a file-system model that lists only folders and drives, shown as a
 * single-column tree. Execute selects the start folder, or the home folder when the start is empty
 * or does not exist, and runs the dialog through Prompts. It reads the tree's current index back
 * as a full path only when Ok closed the dialog.
 */
#include "library/list/SelectFolderForm.h"

#include "platform/Prompts.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qvr {

TfmSelectFolder* fmSelectFolder = nullptr;

TfmSelectFolder::TfmSelectFolder(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelectFolder"));
    setWindowTitle(QStringLiteral("Select folder"));
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());  // watched: the tree follows the disk
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(folders_);
    // Only the name column stays visible; the model's size, type and date columns are hidden.
    for (int c = 1; c < folders_->columnCount(); ++c) ShellTreeView1->hideColumn(c);
    ShellTreeView1->header()->hide();
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ShellTreeView1, 1);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 360);
}

void TfmSelectFolder::SelectPath(const QString& path)
{
    const QModelIndex at = folders_->index(path);
    // A path the model does not know leaves the selection as it was.
    if (!at.isValid()) return;
    ShellTreeView1->setCurrentIndex(at);
    ShellTreeView1->scrollTo(at);
}

QString TfmSelectFolder::SelectedPath() const
{
    const QModelIndex at = ShellTreeView1->currentIndex();
    // With no current item the result is an empty string, the same as Cancel.
    return at.isValid() ? folders_->filePath(at) : QString();
}

QString TfmSelectFolder::Execute(const QString& start)
{
    SelectPath(start.isEmpty() || !QDir(start).exists() ? QDir::homePath() : start);
    return Prompts().ExecDialog(*this) == QDialog::Accepted ? SelectedPath() : QString();
}

}  // namespace qvr
