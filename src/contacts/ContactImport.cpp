/*
 * Reads a contacts file whole and hands it to the vCard or CSV reader, and imports the cards of
 * several files together: every file is parsed before PhoneBook::Import runs, so a bad file raises
 * before anything is written.
 */
#include "contacts/ContactImport.h"

#include "contacts/CsvContacts.h"
#include "contacts/VCardReader.h"

#include <QFile>

namespace qvr {

QList<TContactCard> ReadContactFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EContactFileError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EContactFileError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    try {
        // Either spelling of the marker picks the vCard reader, as does a .vcf name without one.
        if (data.contains("BEGIN:VCARD") || data.contains("begin:vcard") ||
            path.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive))
            return ReadVCards(data);
        return ReadContactsCsv(data);
    } catch (const EContactFileError& e) {
        // The readers' reasons carry no file name, so it is put in front here.
        throw EContactFileError(QStringLiteral("%1: %2").arg(path, e.Reason()));
    }
}

TImportCount ImportContactFiles(TPhoneBook& book, const QStringList& paths)
{
    QList<TContactCard> cards;
    for (const QString& path : paths) cards << ReadContactFile(path);
    return book.Import(cards);
}

QString ImportSummary(const TImportCount& added)
{
    return QStringLiteral("Added %1 %2 and %3 %4 to the phone book")
        .arg(added.Contacts)
        .arg(added.Contacts == 1 ? QStringLiteral("contact") : QStringLiteral("contacts"))
        .arg(added.Numbers)
        .arg(added.Numbers == 1 ? QStringLiteral("number") : QStringLiteral("numbers"));
}

}  // namespace qvr
