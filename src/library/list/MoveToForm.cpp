/*
 * Builds the move dialog once. Each Execute then refills the dialog's own folder tree from the
 * source tree's records, expands every node and clears the choice, and runs the dialog modally
 * through Prompts. On OK the chosen node's folder identifier comes back, and Result keeps it until
 * the next run.
 */
#include "library/list/MoveToForm.h"

#include "library/tree/FolderTree.h"
#include "platform/Prompts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

TMoveToForm* MoveToForm = nullptr;

TMoveToForm::TMoveToForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MoveToForm"));
    setWindowTitle(QStringLiteral("Move"));
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Move the item(s) to the selected folder"), this);
    TreeView1 = new TFolderTree(this);
    TreeView1->setObjectName(QStringLiteral("MoveTree"));
    // This copy of the tree only picks a target, so drags within it are switched off.
    TreeView1->setDragEnabled(false);
    TreeView1->setAcceptDrops(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(label);
    column->addWidget(TreeView1, 1);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(260, 320);
}

QString TMoveToForm::Execute(const TFolderTree& source)
{
    Result.clear();
    TreeView1->Build(source.Records());
    TreeView1->expandAll();
    // No node starts selected, so OK without a click gives an empty identifier.
    TreeView1->setCurrentItem(nullptr);
    if (Prompts().ExecDialog(*this) == QDialog::Accepted) Result = TFolderTree::FolderId(TreeView1->currentItem());
    return Result;
}

}  // namespace qvr
