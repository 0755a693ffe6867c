/*
 * Runs the phone-book import from the command line. It turns the given file names into absolute
 * paths against the starting directory, enters the program folder, loads the phone book and adds
 * the contacts of every file. The outcome becomes one of the TImportContactsExit codes.
 */
#include "app/ImportContactsCommand.h"

#include "contacts/ContactImport.h"
#include "contacts/PhoneBook.h"
#include "platform/InstanceIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace qvr {

int RunImportContacts(int argc, char** argv, const TStartOptions& options)
{
    QCoreApplication app(argc, argv);
    // The files are named from where the command was given, before the
    // program folder becomes the current one.
    QStringList files;
    for (const QString& f : options.ImportContacts) files << QFileInfo(f).absoluteFilePath();
    const QString appDir = instance::ResolveAppDir(options.Home);
    if (!EnterAppDir(appDir)) {
        std::fprintf(stderr, "qvr: cannot use the program folder %s\n", qPrintable(appDir));
        // A folder that cannot be entered counts as a phone-book failure, exit code 1.
        return icBookFailed;
    }
    try {
        TPhoneBook book(QDir(appDir).filePath(TPhoneBook::kFileName));
        book.Load();
        const TImportCount added = ImportContactFiles(book, files);
        // On success the summary line is the only thing written to standard output.
        std::printf("%s\n", qPrintable(ImportSummary(added)));
        return icDone;
    } catch (const EContactFileError& e) {
        std::fprintf(stderr, "qvr: %s\nNothing was imported.\n", e.what());
        return icBadFile;
    } catch (const EPhoneBookError& e) {
        std::fprintf(stderr, "qvr: the phone book cannot be written: %s\nNothing was imported.\n", e.what());
        return icBookFailed;
    }
}

}  // namespace qvr
