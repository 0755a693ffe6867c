/*
 * Builds the find dialog on one grid: the text and its label, the match-case box, a Direction
 * group, and a column with Find Next and Cancel. Each Find Next press emits FindNextPressed with
 * the current text and the case option, and the dialog stays open. Cancel closes it through
 * reject.
 */
#include "library/list/FindDialog.h"

#include "platform/Prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qvr {

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    auto* grid = new QGridLayout(this);
    // The "&" marks the mnemonic; the buddy below sends it to the text field.
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    edFindText = new QLineEdit(this);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    label->setBuddy(edFindText);
    cbMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    // The search always runs downwards.
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    auto* up = new QRadioButton(QStringLiteral("&Up"), direction);
    auto* down = new QRadioButton(QStringLiteral("&Down"), direction);
    down->setChecked(true);
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(up);
    directionRow->addWidget(down);
    // Down is checked, and the whole group is disabled, so the direction can't be changed.
    direction->setEnabled(false);
    btnFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    // Being the default button, Enter in the text field presses Find Next.
    btnFindNext->setDefault(true);
    // Starts disabled because the field is empty; the textChanged connection enables it once there
    // is text.
    btnFindNext->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnFindNext);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    grid->addWidget(label, 0, 0);
    grid->addWidget(edFindText, 0, 1, 1, 2);
    grid->addWidget(cbMatchCase, 1, 0, 1, 2, Qt::AlignBottom);
    grid->addWidget(direction, 1, 2);
    // The button column spans both rows in the fourth grid column.
    grid->addLayout(buttons, 0, 3, 2, 1);
    connect(edFindText, &QLineEdit::textChanged, this,
            [this](const QString& text) { btnFindNext->setEnabled(!text.isEmpty()); });
    // Pressing doesn't close the dialog, so the same text can be searched for again and again.
    connect(btnFindNext, &QPushButton::clicked, this,
            [this] { emit FindNextPressed(edFindText->text(), cbMatchCase->isChecked()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TFindDialog::Execute()
{
    // Runs through Prompts rather than exec() directly.
    return Prompts().ExecDialog(*this);
}

}  // namespace qvr
