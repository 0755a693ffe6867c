/*
 * Holds the modem's reply in a memo that does not wrap lines. Append gives each line of the text a
 * paragraph of its own. Lines splits the memo's current text the same way, so any edits made in
 * the window come back with it.
 */
#include "setup/QueryModemWindow.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qvr {

TfmQueryModem* fmQueryModem = nullptr;

TfmQueryModem::TfmQueryModem(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("fmQueryModem"));
    setWindowTitle(QStringLiteral("Query Modem"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    resize(420, 300);
}

void TfmQueryModem::Clear()
{
    Memo1->clear();
}

void TfmQueryModem::Append(const QString& text)
{
    for (const QString& line : SplitLines(text)) Memo1->appendPlainText(line);
}

QStringList TfmQueryModem::Lines() const
{
    return SplitLines(Memo1->toPlainText());
}

}  // namespace qvr
