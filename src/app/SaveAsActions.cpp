/*
 * Saves the marked or current recordings in another audio format. The action handler gathers the
 * recording files and refuses the whole job if any is missing. The dialog then picks the format
 * and folder, targets the user declines to replace are skipped, the rest are exported and each
 * failure is reported. ChosenRecordingFiles and ExportFiles report problems through an out-list
 * instead of stopping.
 */
#include "app/SaveAsActions.h"

#include "app/shell/MainWindow.h"
#include "library/RecordingsLibrary.h"
#include "library/list/RecordingList.h"
#include "log/Monitor.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace qvr {

QStringList ChosenRecordingFiles(TRecordingsLibrary& library, QStringList& missing)
{
    TCatalogue& catalogue = library.Catalogue();
    TCatalogueTable& table = catalogue.Recordings();
    QStringList files;
    // A mark no longer in this folder is left out.
    for (const QString& id : library.List().IdsForCopyOrEmail()) {
        // PrepareRecordingFile takes no id, so it depends on Locate having positioned the table
        // first; an id Locate cannot find is skipped and is not added to missing.
        if (!table.Locate(QStringLiteral("Id"), id)) continue;
        const QString file = catalogue.PrepareRecordingFile();
        if (QFile::exists(file)) files << file;
        else missing << file;
    }
    return files;
}

QStringList ExportFiles(const QStringList& files, const QString& folder, const TExportChoice& choice,
                        QStringList& failures)
{
    QStringList written;
    for (const QString& file : files) {
        const QString target = ExportName(file, folder, choice.Format);
        // One failing file does not stop the rest: its exception text goes to failures, so written
        // and failures together account for every input file.
        try {
            ExportRecording(file, target, choice);
            written << target;
        } catch (const std::exception& e) {
            failures << QString::fromStdString(e.what());
        }
    }
    return written;
}

TSaveAsActions::TSaveAsActions(TfmQvr& window, TRecordingsLibrary& library)
    : QObject(&window), Form(&window), window_(window), library_(library)
{
    QAction* saveAs = window_.Actions.SaveAs1;
    TfmQvr::MarkImplemented({saveAs});
    connect(saveAs, &QAction::triggered, this, &TSaveAsActions::acSaveAsExecute);
    TRecordingList& list = library_.List();
    // In the pop-up menu with the other entries that hand recordings on.
    list.PopupMenu()->insertAction(window_.Actions.EmailWav1, saveAs);
    list.RowActions.push_back(saveAs);
    list.UpdateActions();
}

void TSaveAsActions::acSaveAsExecute()
{
    // The handler is public, so it repeats the enablement check for callers that do not go through
    // the action.
    if (!window_.Actions.SaveAs1->isEnabled()) return;
    QStringList missing;
    QStringList files;
    try {
        files = ChosenRecordingFiles(library_, missing);
    } catch (const std::exception& e) {
        Prompts().ShowError(QString::fromStdString(e.what()));
        return;
    }
    if (!missing.isEmpty()) {
        Prompts().ShowError(QStringLiteral("Nothing was saved: these recordings' files are missing:\n") +
                            missing.join(QLatin1Char('\n')));
        return;
    }
    if (files.isEmpty()) return;
    // Offers the folder left in the dialog from the last use, or the home folder when that is
    // empty.
    const QString offered = Form.Folder().isEmpty() ? QDir::homePath() : Form.Folder();
    Form.Prepare(static_cast<int>(files.size()), offered);
    if (Prompts().ExecDialog(Form) != QDialog::Accepted) return;
    const TExportChoice choice = Form.Choice();
    const QString folder = Form.Folder();
    if (!QDir().mkpath(folder)) {
        Prompts().ShowError(QStringLiteral("Unable to create directory %1").arg(folder));
        return;
    }
    QStringList chosen;
    // Example: three files, two of whose targets exist and one of those is declined, leave two in
    // chosen; the later error count is measured against chosen.
    for (const QString& file : files) {
        const QString target = ExportName(file, folder, choice.Format);
        // Another file of that name is the user's to give up, never ours to overwrite unasked.
        if (QFileInfo::exists(target) &&
            !Prompts().Confirm(QStringLiteral("%1 already exists. Replace it?").arg(target)))
            continue;
        chosen << file;
    }
    QStringList failures;
    const QStringList written = ExportFiles(chosen, folder, choice, failures);
    for (const QString& file : written) Log(QStringLiteral("Saved as ") + file);
    // Marks are cleared once the export was attempted, even when some files failed.
    library_.Catalogue().SelectedIds.Clear();
    if (!failures.isEmpty()) {
        for (const QString& failure : failures) Log(failure);
        Prompts().ShowError(QStringLiteral("%1 of %2 recordings could not be saved\n")
                                .arg(failures.size())
                                .arg(chosen.size()) +
                            failures.join(QLatin1Char('\n')));
    }
}

}  // namespace qvr
