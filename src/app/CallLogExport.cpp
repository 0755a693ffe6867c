/*
 * Writes the catalogued calls out as CSV, either from the main window's menu action or from the
 * command line with no window. The window path takes its rows from the open library's catalogue
 * and its names from BookName, asks for a file, and shows any failure in a message box. The
 * command path opens the catalogue itself in the program folder, with qvr.ini as the global
 * IniFile while it reads, and opens a phone book when its file is there. Both paths end in
 * WriteCallLog(CallLogCsv(...)), and an empty returned text means the file was written.
 */
#include "app/CallLogExport.h"

#include "app/shell/MainWindow.h"
#include "contacts/PhoneBook.h"
#include "library/RecordingsLibrary.h"
#include "log/Monitor.h"
#include "platform/AppFolder.h"
#include "platform/InstanceIdentity.h"
#include "platform/Prompts.h"
#include "profile/ProgramState.h"
#include "settings/config/IniFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace qvr {

const QString TCallLogExport::kCaption = QStringLiteral("Export call log");

namespace {

QString FailureText(const QString& target, const QString& reason)
{
    return QStringLiteral("Unable to write %1\n%2").arg(target, reason);
}

// A message of the window on one line of standard error.
void PrintMessage(const QString& message)
{
    std::fprintf(stderr, "qvr: %s\n", qPrintable(QString(message).replace(QLatin1Char('\n'), QStringLiteral(": "))));
}

}  // namespace

TCallLogExport::TCallLogExport(TfmQvr& window, TRecordingsLibrary& library) : window_(window), library_(library)
{
    QAction* action = window_.Actions.ExportCallLog1;
    TfmQvr::MarkImplemented({action});
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, &TCallLogExport::ExportCallLog1Execute);
}

void TCallLogExport::ExportCallLog1Execute()
{
    const std::optional<QString> chosen =
        Prompts().SaveFileName(kCaption, QDir::home().filePath(QStringLiteral("calls.csv")),
                               QStringLiteral("CSV files (*.csv);;All files (*)"));
    // A cancelled dialog (no value) or an empty name writes nothing and shows no message.
    if (!chosen || chosen->isEmpty()) return;
    QString error;
    try {
        // Exceptions from reading the catalogue or building the CSV get the same message as a
        // failed write, so the user always sees the file named and is told to choose another.
        error = WriteCallLog(*chosen, CallLogCsv(CallLogRows(library_.Catalogue()), BookName));
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    // Success is noted only in the program's log; no box is shown.
    if (error.isEmpty()) Log(QStringLiteral("-- Call log exported to ") + *chosen);
    else Prompts().ShowError(FailureText(*chosen, error + QStringLiteral(". Choose another file.")));
}

int RunExportCalls(int argc, char** argv, const TStartOptions& options)
{
    QCoreApplication app(argc, argv);
    const QString target = options.ExportFile;
    // Every failure of the command names the target as it was typed, not the absolute path, and
    // gives exit code 2.
    const auto fail = [&target](const QString& reason) {
        PrintMessage(FailureText(target, reason));
        return 2;
    };
    // Named from where the command was given, before the program folder
    // becomes the current one.
    const QString file = target == QLatin1String("-") ? target : QFileInfo(target).absoluteFilePath();
    const QString appDir = instance::ResolveAppDir(options.Home);
    std::vector<TCallLogRow> rows;
    std::unique_ptr<TPhoneBook> book;
    TBookLookup bookName;
    // A program folder without a catalogue has no calls: nothing is made there.
    if (QFileInfo::exists(QDir(appDir).filePath(TCatalogue::kRecordingsFile))) {
        // AppDir is set only once the folder could be entered.
        if (!EnterAppDir(appDir)) return fail(QStringLiteral("the program folder %1 can not be used").arg(appDir));
        AppDir = appDir;
        // The guard clears the global IniFile on every way out of this block, whether by return or
        // by exception, so the global does not keep pointing at the local `ini` after it is gone.
        struct TReleaseGlobals {
            ~TReleaseGlobals() { IniFile = nullptr; }
        } release;
        try {
            TIniFile ini(AppFile(QStringLiteral("qvr.ini")));
            IniFile = &ini;
            TCatalogue catalogue;
            const TCatalogue::TOpenReport opened = catalogue.OpenCatalogue();
            // Damaged tables are only reported on standard error; the export goes on with what was
            // read.
            for (const QString& message : opened.Messages) PrintMessage(message);
            rows = CallLogRows(catalogue);
            // The phone book's names where there is one; without it the column stays empty.
            if (QFileInfo::exists(AppFile(TPhoneBook::kFileName))) {
                try {
                    // The book is held outside the try so that the raw pointer in bookName stays
                    // valid until WriteCallLog below.
                    book = std::make_unique<TPhoneBook>(AppFile(TPhoneBook::kFileName));
                    book->Load();
                    bookName = [b = book.get()](const QString& number) { return b->NameOf(number); };
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "qvr: the phone book's names are left out: %s\n", e.what());
                }
            }
        } catch (const std::exception& e) {
            // The catalogue's own message: nothing was written.
            PrintMessage(QString::fromLocal8Bit(e.what()));
            return 2;
        }
    }
    // With no catalogue file, rows stays empty, and FILE is still written, with no calls in it.
    const QString error = WriteCallLog(file, CallLogCsv(rows, bookName));
    return error.isEmpty() ? 0 : fail(error);
}

}  // namespace qvr
