#pragma once
// The phone book: names, their numbers and each name's rule, in Contacts.d
// (SQLite) in the program folder. The file is made by the first change, so
// a user who never adds a contact gets none. Every change is committed at
// once; an import is one transaction, whole or not at all.
//
// The whole book is also held in memory with an index by the last digits
// of each number: a lookup does not touch the file.

#include "contacts/CallRule.h"
#include "contacts/ContactCard.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace qvr {

struct TContact {
    qint64 Id = 0;  // 0 until stored
    QString Name;
    QStringList Numbers;
    TCallRule Rule = TCallRule::None;
};

struct TImportCount {
    int Contacts = 0;  // contacts added
    int Numbers = 0;   // numbers added, those of new contacts included
};

// The file cannot be opened, read or written: the reason.
class EPhoneBookError : public std::runtime_error {
public:
    explicit EPhoneBookError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

class TPhoneBook : public QObject {
    Q_OBJECT
public:
    explicit TPhoneBook(const QString& fileName, QObject* parent = nullptr);
    ~TPhoneBook() override;

    static const QString kFileName;  // "Contacts.d"

    // Reads the file when there is one; raises EPhoneBookError when it
    // cannot be read.
    void Load();

    int Count() const { return static_cast<int>(contacts_.size()); }
    bool IsEmpty() const { return contacts_.isEmpty(); }
    // By name, those whose name or a number holds `filter` (without regard
    // to case; a filter with digits also finds the number however written).
    QList<TContact> Contacts(const QString& filter = QString()) const;
    std::optional<TContact> Contact(qint64 id) const;

    // Each raises EPhoneBookError when the file refuses the change, which is
    // then not made. Add returns the new contact's id.
    qint64 Add(const TContact& contact);
    void Update(const TContact& contact);
    void Remove(qint64 id);
    // Cards with the name of a contact (without regard to case) add their
    // numbers to it, leaving out those it already has; others become new
    // contacts. One transaction.
    TImportCount Import(const QList<TContactCard>& cards);

    // The contact a caller's number belongs to: the one with the same
    // digits, else the longest match (NumberMatch.h); nullptr when none.
    const TContact* Find(QStringView number) const;
    QString NameOf(QStringView number) const;
    TCallRule RuleOf(QStringView number) const;

signals:
    void Changed();

private:
    struct TIndexEntry {
        QString Digits;
        qint64 Id;
    };

    void Open(bool create);
    EPhoneBookError Error(const QSqlError& error) const;
    void Exec(const QString& sql, const QVariantList& values = {});
    qint64 Insert(const TContact& contact);
    void InsertNumber(qint64 id, const QString& number);
    void Remember(const TContact& contact);
    void Forget(qint64 id);
    void Transaction(const std::function<void()>& work);

    QString fileName_;
    QString connection_;
    QSqlDatabase db_;
    QHash<qint64, TContact> contacts_;
    QMultiHash<QString, TIndexEntry> index_;  // by DigitsTail
};

}  // namespace qvr
