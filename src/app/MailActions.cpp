/*
 * Joins the mail and support actions to the main window: mailing the marked recordings through the
 * user's mail program, running diagnostics, and opening the problem-report dialog. The dialog gets
 * the diagnostics run and the Query Modem memo through its public members, and they are cleared
 * when this object is destroyed. Mailing collects each marked recording's file and refuses to send
 * when any file is missing. When large WAV files are attached, it may offer to replace them with
 * Opus copies in the Mail folder before handing the message over.
 */
#include "app/MailActions.h"

#include "app/AskSupport.h"
#include "app/SaveAsActions.h"
#include "app/shell/MainWindow.h"
#include "library/RecordingsLibrary.h"
#include "library/list/RecordingList.h"
#include "log/Monitor.h"
#include "platform/Prompts.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "setup/Diagnostics.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

namespace qvr {

const QString TMailActions::kCompressedFolder = QStringLiteral("Mail");

QString RecordingMailBody(const QString& webAddress)
{
    return QStringLiteral("Hello,\n\n\nRecorded with Quorvel\n") + webAddress + QLatin1Char('\n');
}

TMailActions::TMailActions(TfmQvr& window, TRecordingsLibrary& library, TDiagnostics& diagnostics,
                           TQueryMemo& queryMemo, TfmAskSupport& askSupport)
    : QObject(&window), window_(window), library_(library), diagnostics_(diagnostics), askSupport_(askSupport)
{
    TMainActions& a = window_.Actions;
    TfmQvr::MarkImplemented({a.EmailWav1, window_.tbEmail, a.Diagnostics, a.ReportProblem1});
    connect(a.EmailWav1, &QAction::triggered, this, &TMailActions::acEmailExecute);
    connect(a.Diagnostics, &QAction::triggered, this, &TMailActions::DiagnosticsClick);
    connect(a.ReportProblem1, &QAction::triggered, this, &TMailActions::ReportProblemClick);
    a.Diagnostics->setEnabled(true);
    a.ReportProblem1->setEnabled(true);
    // Enabled exactly when the folder has recordings.
    TRecordingList& list = library_.List();
    list.RowActions.push_back(a.EmailWav1);
    // UpdateActions gives EmailWav1 its enabled state now, rather than at the list's next change.
    list.UpdateActions();

    // The lambda captures this, so the destructor clears it before the dialog could call it
    // through a destroyed object.
    askSupport_.RunDiagnostics = [this] { diagnostics_.RunDiagnostics(); };
    askSupport_.QueryMemo = &queryMemo;
}

TMailActions::~TMailActions()
{
    askSupport_.RunDiagnostics = nullptr;
    askSupport_.QueryMemo = nullptr;
}

void TMailActions::acEmailExecute()
{
    // A direct call while the action is disabled does nothing.
    if (!window_.Actions.EmailWav1->isEnabled()) return;
    MAPIMail1.Attachments.clear();
    // The subject and the recipients are the user's to fill in.
    MAPIMail1.Body = RecordingMailBody(fmSettings->WebAddress);
    QDir::setCurrent(AppDir);
    TCatalogue& catalogue = library_.Catalogue();
    TCatalogueTable& table = catalogue.Recordings();
    QStringList missing;
    try {
        // A mark no longer in this folder is left out.
        for (const QString& id : library_.List().IdsForCopyOrEmail()) {
            // PrepareRecordingFile is asked for the file of the row Locate has just found, so the
            // two calls stay in this order.
            if (!table.Locate(QStringLiteral("Id"), id)) continue;
            const QString file = catalogue.PrepareRecordingFile();
            if (QFile::exists(file)) MAPIMail1.Attachments << file;
            else missing << file;
        }
    } catch (const std::exception& e) {
        Prompts().ShowError(QString::fromStdString(e.what()));
        return;
    }
    // A message without the recording it was meant to carry is never sent.
    if (!missing.isEmpty()) {
        Log(QStringLiteral("Mail not handed over: missing ") + missing.join(QStringLiteral(", ")));
        Prompts().ShowError(QStringLiteral("The mail was not sent: these recordings' files are missing:\n") +
                            missing.join(QLatin1Char('\n')));
        QDir::setCurrent(AppDir);
        return;
    }
    if (const std::optional<QStringList> attachments = OfferCompressed(MAPIMail1.Attachments)) {
        MAPIMail1.Attachments = *attachments;
    } else {
        QDir::setCurrent(AppDir);
        return;
    }
    // The marks are cleared before the hand-off, whether or not sending succeeds.
    catalogue.SelectedIds.Clear();
    // Where mail cannot be handed over, the user hears why: a hand-off never
    // fails by the user's own choice.
    if (!MAPIMail1.Send()) Prompts().ShowError(MAPIMail1.LastErrorMessage());
    QDir::setCurrent(AppDir);
}

// Returns the files unchanged, their compressed replacements, or nullopt when the mail must be
// abandoned.
std::optional<QStringList> TMailActions::OfferCompressed(const QStringList& files)
{
    qint64 total = 0;
    for (const QString& file : files) total += QFileInfo(file).size();
    if (total <= kCompressOffer || !CanWrite(TExportFormat::Opus)) return files;
    const TExportChoice choice;  // Opus at 16 kbit/s: speech, a tenth of 8-bit WAV
    // The total is shown in decimal megabytes to one place: 12,345,678 bytes reads as "12.3 MB".
    const QString question =
        QStringLiteral("The recordings take %1 MB together, more than many mail servers accept.\n"
                       "Send them compressed (Opus, %2 kbit/s) instead of as WAV files?")
            .arg(QString::number(double(total) / 1'000'000, 'f', 1))
            .arg(choice.Kbps);
    switch (Prompts().AskYesNoCancel(question)) {
    case TPromptButton::Yes: break;
    case TPromptButton::No: return files;
    // Cancel, or closing the box, abandons the mail without sending.
    default: return std::nullopt;
    }
    // Kept until the next compressed mail: the mail program may read them
    // long after the hand-off.
    QDir folder(AppFile(kCompressedFolder));
    if (folder.exists()) {
        // Only earlier files with the chosen format's extension are removed; other files in the
        // folder stay.
        for (const QString& old : folder.entryList({QStringLiteral("*.") + ExportFormatInfo(choice.Format).Extension},
                                                   QDir::Files))
            folder.remove(old);
    } else if (!QDir().mkpath(folder.path())) {
        Prompts().ShowError(QStringLiteral("Unable to create directory %1").arg(folder.path()));
        return std::nullopt;
    }
    QStringList failures;
    const QStringList compressed = ExportFiles(files, folder.path(), choice, failures);
    // Any file that could not be compressed abandons the whole mail, even if the others were
    // compressed.
    if (!failures.isEmpty()) {
        // A message without the recording it was meant to carry is never sent.
        Log(QStringLiteral("Mail not handed over: ") + failures.join(QStringLiteral(", ")));
        Prompts().ShowError(QStringLiteral("The mail was not sent: the recordings could not be compressed\n") +
                            failures.join(QLatin1Char('\n')));
        return std::nullopt;
    }
    return compressed;
}

void TMailActions::DiagnosticsClick()
{
    Log(QStringLiteral("-- Options -> Diagnostics clicked"));
    diagnostics_.RunDiagnostics();
}

void TMailActions::ReportProblemClick()
{
    // The dialog is opened through the program's prompts; its OK button does the mailing.
    Prompts().ExecDialog(askSupport_);
}

}  // namespace qvr
