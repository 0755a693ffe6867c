#pragma once
// The find dialog of "Search...": the text, the match-case option, and a
// find-next button that searches downwards while the dialog stays open.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qvr {

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

    // Shown modally; find-next presses are signalled while it is open.
    int Execute();

    QLineEdit* edFindText = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    QPushButton* btnFindNext = nullptr;

signals:
    void FindNextPressed(const QString& text, bool matchCase);
};

}  // namespace qvr
