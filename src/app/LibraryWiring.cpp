/*
 * Adapts the library's questions and messages to the program's prompts and hooks the library's
 * tree and list into the main window. TLibraryPrompts passes each call on to the matching
 * Prompts() call. TLibraryWiring's constructor points the tree and the list at that object and
 * installs callbacks in both directions. Its destructor removes the library's pointers and the
 * window's hooks, so neither side calls into an object that is gone.
 */
#include "app/LibraryWiring.h"

#include "app/shell/MainWindow.h"
#include "library/RecordingsLibrary.h"
#include "library/list/RecordingList.h"
#include "library/tree/FolderTreeController.h"
#include "platform/Prompts.h"

#include <QAction>

namespace qvr {

void TLibraryPrompts::Tell(const QString& text)
{
    Prompts().ShowMessage(text);
}

void TLibraryPrompts::Fail(const QString& text)
{
    Prompts().ShowError(text);
}

bool TLibraryPrompts::Confirm(const QString& question)
{
    return Prompts().Confirm(question);
}

std::optional<QString> TLibraryPrompts::AskText(const QString& caption, const QString& value)
{
    return Prompts().InputText(caption, QString(), value);
}

std::optional<QString> TLibraryPrompts::AskSaveName(const QString& caption, const QString& name)
{
    return Prompts().SaveFileName(caption, name, QString());
}

TLibraryWiring::TLibraryWiring(TfmQvr& window, TRecordingsLibrary& library) : window_(window), library_(library)
{
    // Damaged tables set aside, a tree file cut short: said before anything else.
    for (const QString& message : library.Opened().Messages) prompts_.Fail(message);
    // prompts_ is a member, so the tree and the list hold pointers into this object; the
    // destructor clears them.
    library.TreeControl().User = &prompts_;
    library.List().User = &prompts_;
    library.TreeControl().MarkTreeSavePending = [&window] { window.TreeSavePending = true; };

    TRecordingList& list = library.List();
    // A hook the window has not set counts as false: the list sees no playing and no receiving,
    // and an empty std::function is never called.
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
    // Only the window hooks that call into the library and the library's prompt pointers are
    // undone here; the list's own callbacks capture only the window.
    window_.Hooks.SaveTree = nullptr;
    window_.Hooks.SaveColumnWidths = nullptr;
    library_.TreeControl().User = nullptr;
    library_.List().User = nullptr;
}

}  // namespace qvr
