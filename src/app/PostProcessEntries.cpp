#include "app/PostProcessEntries.h"

#include "app/shell/MainWindow.h"
#include "library/RecordingsLibrary.h"
#include "library/list/RecordingList.h"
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
    connect(a.mnLevel, &QAction::triggered, this, &TPostProcessEntries::mnLevelClick);
    connect(a.mnEqualizer, &QAction::triggered, this, &TPostProcessEntries::mnEqualizerClick);
    TRecordingList& list = library_.List();
    list.RowActions.insert(list.RowActions.end(), {a.mnLevel, a.mnEqualizer});
    list.UpdateActions();
}

void TPostProcessEntries::mnLevelClick()
{
    Log(QStringLiteral("-- Volume level clicked"));
    // The current row's file, renamed first where it still has its old name.
    volLevel_.OpenForFile(library_.Catalogue().PrepareRecordingFile());
}

void TPostProcessEntries::mnEqualizerClick()
{
    Log(QStringLiteral("-- Voice equilizer clicked"));
    voEqzer_.OpenForFile(library_.Catalogue().PrepareRecordingFile());
}

}  // namespace qvr
