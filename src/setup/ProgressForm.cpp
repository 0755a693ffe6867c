/*
 * Shows scan progress in a top-level tool window with one bar running from 0 to 100. Begin
 * retitles the window, zeroes the bar, sizes and centres the window on the main window, then shows
 * it. SetPosition moves the bar, and End closes the window.
 */
#include "setup/ProgressForm.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace qvr {

TProgressForm::TProgressForm(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Finding Modems..."));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    setMinimumWidth(300);
}

void TProgressForm::Begin(const QString& caption)
{
    setWindowTitle(caption);
    ProgressBar1->setValue(0);
    adjustSize();
    // Centre goes on centre: with the main window centred at (500,400), a 300×60 form has rect
    // centre (149,29), so it moves to (351,371).
    if (mainWindow_) move(mainWindow_->geometry().center() - rect().center());
    show();
}

void TProgressForm::SetPosition(int percent)
{
    ProgressBar1->setValue(percent);
}

void TProgressForm::End()
{
    close();
}

}  // namespace qvr
