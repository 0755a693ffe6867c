/*
 * Keeps the contacts in an SQLite file, in a Contacts table and a Numbers table, and a copy in
 * memory: contacts_ by id, and index_, a multi-map from the last kMinMatchDigits significant
 * digits of each number to those digits and the contact's id. Add, Update, Remove and Import write
 * within Transaction and change memory with Forget and Remember only after the commit; a failure
 * rolls back and reloads memory from the file. Lookups by number read memory only: Find takes the
 * index entries that share the number's tail and picks the best match.
 */
#include "contacts/PhoneBook.h"

#include "contacts/NumberMatch.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

namespace qvr {

const QString TPhoneBook::kFileName = QStringLiteral("Contacts.d");

namespace {

QString FoldedName(const QString& name)
{
    return name.simplified().toCaseFolded();
}

// Numbers with digits match by the digit rule; a number without digits ("P", a name) matches only
// the same text, blanks at the ends aside.
bool HasMatchingNumber(const QStringList& numbers, const QString& number)
{
    const QString digits = SignificantDigits(number);
    return std::any_of(numbers.begin(), numbers.end(), [&](const QString& n) {
        const QString d = SignificantDigits(n);
        return digits.isEmpty() ? n.trimmed() == number.trimmed() : DigitsMatch(d, digits);
    });
}

// A contact's numbers without blanks at the ends, empty ones and repeats.
QStringList CleanNumbers(const QStringList& numbers)
{
    QStringList clean;
    for (const QString& n : numbers) {
        const QString t = n.simplified();
        // The first of any matching numbers is kept: "555 1234567" followed by "+1 555 1234567"
        // leaves only the first.
        if (!t.isEmpty() && !HasMatchingNumber(clean, t)) clean << t;
    }
    return clean;
}

}  // namespace

EPhoneBookError TPhoneBook::Error(const QSqlError& error) const
{
    return EPhoneBookError(QStringLiteral("%1: %2").arg(fileName_, error.text()));
}

// The connection name carries this object's address in hex, so each book has its own Qt
// connection.
TPhoneBook::TPhoneBook(const QString& fileName, QObject* parent)
    : QObject(parent), fileName_(fileName),
      connection_(QStringLiteral("contacts-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
}

TPhoneBook::~TPhoneBook()
{
    // The handle is dropped before removeDatabase, which expects no QSqlDatabase still using the
    // connection.
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
}

void TPhoneBook::Open(bool create)
{
    if (db_.isOpen()) return;
    // Without create, a missing file stays missing and the book stays closed.
    if (!create && !QFileInfo::exists(fileName_)) return;
    if (!db_.isValid()) db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(fileName_);
    if (!db_.open()) throw Error(db_.lastError());
    // The database uses a write-ahead log and full sync. Foreign keys must be switched on for each
    // connection for the cascade from Contacts to Numbers to act.
    Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    Exec(QStringLiteral("PRAGMA synchronous=FULL"));
    Exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    // Tables are made only when absent, so a new file becomes usable and an existing one is left
    // as it is.
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Contacts("
                        "Id INTEGER PRIMARY KEY, Name TEXT NOT NULL, Rule INTEGER NOT NULL DEFAULT 0)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Numbers(Id INTEGER PRIMARY KEY, "
                        "ContactId INTEGER NOT NULL REFERENCES Contacts(Id) ON DELETE CASCADE, Number TEXT NOT NULL)"));
    Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS NumbersOfContact ON Numbers(ContactId)"));
}

void TPhoneBook::Exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db_);
    if (!q.prepare(sql)) throw Error(q.lastError());
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) throw Error(q.lastError());
}

void TPhoneBook::Load()
{
    // Memory is cleared first, so a missing file or a failed read leaves the book empty.
    contacts_.clear();
    index_.clear();
    Open(false);
    if (!db_.isOpen()) return;
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT Id, Name, Rule FROM Contacts")))
        throw Error(q.lastError());
    QHash<qint64, TContact> read;
    while (q.next()) {
        TContact c;
        c.Id = q.value(0).toLongLong();
        c.Name = q.value(1).toString();
        c.Rule = CallRuleFromInt(q.value(2).toInt());
        read.insert(c.Id, c);
    }
    // Ordered by Id, a contact's numbers come back in the order they were written; a number whose
    // contact is missing is skipped.
    if (!q.exec(QStringLiteral("SELECT ContactId, Number FROM Numbers ORDER BY Id")))
        throw Error(q.lastError());
    while (q.next()) {
        const auto it = read.find(q.value(0).toLongLong());
        if (it != read.end()) it->Numbers << q.value(1).toString();
    }
    for (const TContact& c : std::as_const(read)) Remember(c);
}

void TPhoneBook::Remember(const TContact& contact)
{
    contacts_.insert(contact.Id, contact);
    for (const QString& n : contact.Numbers) {
        const QString digits = SignificantDigits(n);
        // A number without digits stays on the contact but is not indexed, so Find never returns
        // it.
        if (!digits.isEmpty()) index_.insert(DigitsTail(digits), TIndexEntry{digits, contact.Id});
    }
}

void TPhoneBook::Forget(qint64 id)
{
    const auto it = contacts_.find(id);
    if (it == contacts_.end()) return;
    for (const QString& n : it->Numbers) {
        const QString digits = SignificantDigits(n);
        const QString tail = DigitsTail(digits);
        // Only this contact's entries under the tail go; other contacts that share the tail stay.
        for (auto e = index_.find(tail); e != index_.end() && e.key() == tail;) {
            if (e->Id == id) e = index_.erase(e);
            else ++e;
        }
    }
    contacts_.erase(it);
}

void TPhoneBook::Transaction(const std::function<void()>& work)
{
    Open(true);
    if (!db_.transaction()) throw Error(db_.lastError());
    try {
        work();
        if (!db_.commit()) throw Error(db_.lastError());
    } catch (...) {
        // Rollback restores the file and Load rebuilds memory from it; a failing Load is swallowed
        // so that the original error is the one rethrown.
        db_.rollback();
        // What is in memory follows the file again.
        try {
            Load();
        } catch (const EPhoneBookError&) {
        }
        throw;
    }
}

qint64 TPhoneBook::Insert(const TContact& contact)
{
    // Runs inside the caller's transaction; the numbers are stored under the id the insert gave.
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("INSERT INTO Contacts(Name, Rule) VALUES(?, ?)"));
    q.addBindValue(contact.Name);
    q.addBindValue(static_cast<int>(contact.Rule));
    if (!q.exec()) throw Error(q.lastError());
    const qint64 id = q.lastInsertId().toLongLong();
    for (const QString& n : contact.Numbers) InsertNumber(id, n);
    return id;
}

void TPhoneBook::InsertNumber(qint64 id, const QString& number)
{
    Exec(QStringLiteral("INSERT INTO Numbers(ContactId, Number) VALUES(?, ?)"), {id, number});
}

qint64 TPhoneBook::Add(const TContact& contact)
{
    // Cleaned before writing so that file and memory agree; memory takes the contact only after
    // the commit.
    TContact c = contact;
    c.Name = c.Name.simplified();
    c.Numbers = CleanNumbers(c.Numbers);
    Transaction([&] { c.Id = Insert(c); });
    Remember(c);
    emit Changed();
    return c.Id;
}

void TPhoneBook::Update(const TContact& contact)
{
    TContact c = contact;
    c.Name = c.Name.simplified();
    c.Numbers = CleanNumbers(c.Numbers);
    Transaction([&] {
        Exec(QStringLiteral("UPDATE Contacts SET Name = ?, Rule = ? WHERE Id = ?"), {c.Name, static_cast<int>(c.Rule), c.Id});
        Exec(QStringLiteral("DELETE FROM Numbers WHERE ContactId = ?"), {c.Id});
        for (const QString& n : c.Numbers) InsertNumber(c.Id, n);
    });
    // Forget clears the index entries of the old numbers, taken from memory, before the new ones
    // go in.
    Forget(c.Id);
    Remember(c);
    emit Changed();
}

void TPhoneBook::Remove(qint64 id)
{
    Transaction([&] {
        Exec(QStringLiteral("DELETE FROM Numbers WHERE ContactId = ?"), {id});
        Exec(QStringLiteral("DELETE FROM Contacts WHERE Id = ?"), {id});
    });
    Forget(id);
    emit Changed();
}

TImportCount TPhoneBook::Import(const QList<TContactCard>& cards)
{
    TImportCount count;
    QHash<QString, qint64> byName;
    // Names match case-folded with blanks simplified, so "ann  smith" joins "Ann Smith". Of two
    // contacts with one name, only one goes in byName.
    for (const TContact& c : std::as_const(contacts_)) byName.insert(FoldedName(c.Name), c.Id);
    // What the file will hold: contacts changed or added, kept apart until
    // the commit so a failure leaves memory as it was.
    QHash<qint64, TContact> touched;
    QList<TContact> added;
    QHash<QString, qsizetype> addedByName;
    // A card under a name the book already has gives that contact the
    // numbers it does not have yet.
    const auto addNumbers = [&](TContact& contact, const QStringList& numbers) {
        for (const QString& n : CleanNumbers(numbers)) {
            if (HasMatchingNumber(contact.Numbers, n)) continue;
            InsertNumber(contact.Id, n);
            contact.Numbers << n;
            ++count.Numbers;
        }
    };
    Transaction([&] {
        for (const TContactCard& card : cards) {
            const QString name = card.Name.simplified();
            const QString folded = FoldedName(name);
            if (const auto known = byName.constFind(folded); known != byName.cend()) {
                auto it = touched.find(*known);
                // A known contact is copied into touched the first time its name appears; later
                // cards of that name add to the copy.
                if (it == touched.end()) it = touched.insert(*known, contacts_.value(*known));
                addNumbers(*it, card.Numbers);
            } else if (const auto earlier = addedByName.constFind(folded); earlier != addedByName.cend()) {
                // A name repeated within the cards adds to the contact this import created for it.
                addNumbers(added[*earlier], card.Numbers);
            } else {
                TContact c;
                c.Name = name;
                c.Numbers = CleanNumbers(card.Numbers);
                c.Id = Insert(c);
                addedByName.insert(folded, added.size());
                added << c;
                ++count.Contacts;
                count.Numbers += static_cast<int>(c.Numbers.size());
            }
        }
    });
    // Reached only after the commit: on failure, Transaction has already reloaded memory and
    // rethrown.
    for (const TContact& c : std::as_const(touched)) {
        Forget(c.Id);
        Remember(c);
    }
    for (const TContact& c : std::as_const(added)) Remember(c);
    if (count.Contacts > 0 || count.Numbers > 0) emit Changed();
    return count;
}

QList<TContact> TPhoneBook::Contacts(const QString& filter) const
{
    const QString f = filter.simplified();
    const QString digits = SignificantDigits(f);
    QList<TContact> found;
    for (const TContact& c : contacts_) {
        // An empty filter lists everyone. Otherwise the name or a number must contain the filter
        // as text, or a number's significant digits must contain the filter's digits: "555-12"
        // finds "+1 555 123 4567".
        bool hit = f.isEmpty() || c.Name.contains(f, Qt::CaseInsensitive);
        for (qsizetype i = 0; !hit && i < c.Numbers.size(); ++i)
            hit = c.Numbers[i].contains(f, Qt::CaseInsensitive) ||
                  (!digits.isEmpty() && SignificantDigits(c.Numbers[i]).contains(digits));
        if (hit) found << c;
    }
    // Sorted by case-folded name in the locale's order, with ties broken by id.
    std::sort(found.begin(), found.end(), [](const TContact& a, const TContact& b) {
        const int order = QString::localeAwareCompare(a.Name.toCaseFolded(), b.Name.toCaseFolded());
        return order != 0 ? order < 0 : a.Id < b.Id;
    });
    return found;
}

std::optional<TContact> TPhoneBook::Contact(qint64 id) const
{
    const auto it = contacts_.constFind(id);
    if (it == contacts_.cend()) return std::nullopt;
    return *it;
}

const TContact* TPhoneBook::Find(QStringView number) const
{
    // Numbers without digits ("P", "O") find no one.
    const QString digits = SignificantDigits(number);
    if (digits.isEmpty()) return nullptr;
    const QString tail = DigitsTail(digits);
    const TIndexEntry* best = nullptr;
    qsizetype bestLength = 0;
    // Only entries under the same tail are candidates; numbers that match always share their last
    // seven digits.
    for (auto e = index_.constFind(tail); e != index_.cend() && e.key() == tail; ++e) {
        if (!DigitsMatch(e->Digits, digits)) continue;
        // The same digits first, then the longest match, then the oldest contact.
        const qsizetype length = e->Digits == digits ? std::numeric_limits<qsizetype>::max()
                                                     : std::min(e->Digits.size(), digits.size());
        // For 15551234567, the entry 15551234567 ranks first, then 5551234567 (10 shared digits),
        // then 1234567 (7).
        if (!best || length > bestLength || (length == bestLength && e->Id < best->Id)) {
            best = &*e;
            bestLength = length;
        }
    }
    if (!best) return nullptr;
    const auto it = contacts_.constFind(best->Id);
    // The pointer is into contacts_, and the next change to the book may move it.
    return it == contacts_.cend() ? nullptr : &*it;
}

QString TPhoneBook::NameOf(QStringView number) const
{
    const TContact* c = Find(number);
    return c ? c->Name : QString();
}

TCallRule TPhoneBook::RuleOf(QStringView number) const
{
    const TContact* c = Find(number);
    // A number no contact has gives None, so the settings decide.
    return c ? c->Rule : TCallRule::None;
}

}  // namespace qvr
