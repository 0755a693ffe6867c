#include "app/LibraryWiring.h"

#include "app/shell/MainWindow.h"
#include "library/RecordingsLibrary.h"
#include "library/list/RecordingList.h"
#include "library/tree/FolderTreeController.h"

#include <QAction>

namespace qvr {

TLibraryWiring::TLibraryWiring(TfmQvr& window, TRecordingsLibrary& library) : window_(window)
{
    library.TreeControl().MarkTreeSavePending = [&window] { window.TreeSavePending = true; };

    TRecordingList& list = library.List();
    list.PlayerPlaying = [&window] { return window.Hooks.PlayerPlaying && window.Hooks.PlayerPlaying(); };
    list.Receiving = [&window] { return window.Hooks.Receiving && window.Hooks.Receiving(); };
    list.StopAction = [&window] {
        if (window.Hooks.StopAction) window.Hooks.StopAction();
    };
    list.PlayAction = [&window] { window.Actions.Play1->trigger(); };
    list.NoRowsActions = {window.Actions.Previous1, window.Actions.Next1};
    list.BindNavigator(window.tbFirst, window.tbPrior, window.tbNext, window.tbLast);

    window.Hooks.SaveTree = [&library] { library.TreeControl().SaveTree(); };
    window.Hooks.SaveColumnWidths = [&library](TIniFile& ini) { library.List().SaveColumnWidths(ini); };
}

TLibraryWiring::~TLibraryWiring()
{
    window_.Hooks.SaveTree = nullptr;
    window_.Hooks.SaveColumnWidths = nullptr;
}

}  // namespace qvr
