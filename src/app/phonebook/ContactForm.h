#pragma once
// One contact to add or edit: its name, its numbers (one a line) and its
// rule. OK is enabled once there is a name and a number with digits.

#include "contacts/PhoneBook.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;

namespace qvr {

class TContactForm : public QDialog {
    Q_OBJECT
public:
    explicit TContactForm(QWidget* parent = nullptr);

    void SetContact(const TContact& contact);
    // What the form holds, with the id it was given.
    TContact Contact() const;
    bool IsComplete() const;

    QLineEdit* edName = nullptr;
    QPlainTextEdit* edNumbers = nullptr;
    QComboBox* cbRule = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    void Stabilize();

    qint64 id_ = 0;
};

}  // namespace qvr
