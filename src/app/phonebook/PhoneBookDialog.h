#pragma once
// The phone book window (Options > "Phone book..."): the contacts with
// their numbers and rules, searched as the user types; Add, Edit, Delete,
// Import; and the rule of withheld numbers.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvr {

class TCallRules;
class TPhoneBook;
struct TContact;

class TPhoneBookDialog : public QDialog {
    Q_OBJECT
public:
    TPhoneBookDialog(TPhoneBook& book, TCallRules& rules, QWidget* parent = nullptr);

    // The contacts shown, as the search leaves them.
    void Refresh();
    // Each opens its own dialog through the program's prompts; a failure
    // of the book's file is shown and changes nothing.
    void AddContact();
    void EditContact();
    void DeleteContact();
    void ImportContacts();
    // A contact to edit before it is stored: `contact.Id` 0 adds it.
    void EditAndStore(const TContact& contact);

    QLineEdit* edSearch = nullptr;
    QTableWidget* lvContacts = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnImport = nullptr;
    QComboBox* cbWithheld = nullptr;

private:
    qint64 CurrentId() const;
    void Stabilize();

    TPhoneBook& book_;
    TCallRules& rules_;
};

}  // namespace qvr
