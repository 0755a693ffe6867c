/*
 * Connects the main window's volume-level and voice-equalizer entries to their dialogs. The
 * constructor marks both entries implemented, enables them and connects their triggered signals.
 * Each click handler logs itself, then asks SelectedFile for the current recording's file and
 * opens its dialog on it. When no row is current, SelectedFile returns an empty string and no
 * dialog opens.
 */
#include "app/PostProcessEntries.h"

#include "app/shell/MainWindow.h"
#include "library/RecordingsLibrary.h"
#include "library/catalogue/Catalogue.h"
#include "log/Monitor.h"
#include "postprocess/VoEqzerForm.h"
#include "postprocess/VolLevelForm.h"

#include <QAction>

namespace qvr {

TPostProcessEntries::TPostProcessEntries(TfmQvr& window, TRecordingsLibrary& library, TfmVolLevel& volLevel,
                                         TfmVoEqzer& voEqzer)
    : QObject(&window), library_(library), volLevel_(volLevel), voEqzer_(voEqzer)
{
    const TMainActions& a = window.Actions;
    TfmQvr::MarkImplemented({a.mnLevel, a.mnEqualizer});
    for (QAction* entry : {a.mnLevel, a.mnEqualizer}) TfmQvr::SetControlEnabled(entry, true);
    connect(a.mnLevel, &QAction::triggered, this, &TPostProcessEntries::mnLevelClick);
    connect(a.mnEqualizer, &QAction::triggered, this, &TPostProcessEntries::mnEqualizerClick);
}

QString TPostProcessEntries::SelectedFile()
{
    TCatalogue& catalogue = library_.Catalogue();
    // A negative current row means nothing is selected, so PrepareRecordingFile is only called
    // when there is a row to prepare.
    if (catalogue.Recordings().CurrentRow() < 0) return {};
    return catalogue.PrepareRecordingFile();
}

void TPostProcessEntries::mnLevelClick()
{
    Log(QStringLiteral("-- Volume level clicked"));
    if (const QString file = SelectedFile(); !file.isEmpty()) volLevel_.OpenForFile(file);
}

void TPostProcessEntries::mnEqualizerClick()
{
    Log(QStringLiteral("-- Voice equilizer clicked"));
    if (const QString file = SelectedFile(); !file.isEmpty()) voEqzer_.OpenForFile(file);
}

}  // namespace qvr
