#pragma once
// The phone book joined to the program: Options > "Phone book...", the
// list's Caller column (shown once the book has a contact) and its
// "Add caller to phone book..." entry, the name in the caller-ID window,
// and each call's rule handed to the engine when its caller ID arrives.

#include <QObject>

#include <functional>
#include <memory>

class QAction;

namespace qvr {

class TCallRules;
class TfmModem;
class TfmQvr;
class TPhoneBook;
class TPhoneBookDialog;
class TRecordingsLibrary;

class TPhoneBookWiring : public QObject {
    Q_OBJECT
public:
    TPhoneBookWiring(TfmQvr& window, TRecordingsLibrary& library, QObject* parent = nullptr);
    ~TPhoneBookWiring() override;

    TPhoneBook& Book() { return *book_; }
    TCallRules& Rules() { return *rules_; }
    // A number's name in the phone book, or empty: cheap enough for every
    // row of a list or an export.
    std::function<QString(const QString& number)> NameLookup() const;
    // The same for what the caller-ID window shows: a caller kept from the
    // last run comes as its number and name in one text.
    std::function<QString(const QString& shown)> CallerIdLookup() const;

    // The rule of each call, taken when its caller ID arrives.
    void ConnectModem(TfmModem& modem);

    // Options > "Phone book...".
    void OpenPhoneBook();
    // "Add caller to phone book...": the current row's number and caller-ID
    // name in a new contact, or the contact the number already belongs to.
    void AddCaller();

    QAction* AddCaller1 = nullptr;

private:
    void BookChanged();

    TfmQvr& window_;
    TRecordingsLibrary& library_;
    std::unique_ptr<TPhoneBook> book_;
    std::unique_ptr<TCallRules> rules_;
    std::unique_ptr<TPhoneBookDialog> dialog_;
};

}  // namespace qvr
