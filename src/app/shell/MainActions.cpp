/*
 * Creates the main window's QActions through one helper and stores each pointer in the caller's
 * TMainActions. It then places them in the menu bar or in a tray menu. Every action is parented to
 * owner, so it lives as long as the window, and an action with keys is also added to owner so its
 * shortcut fires without a menu. Only the actions the shell handles itself start enabled. Each
 * build function fills only its own fields, which stay null until it has run.
 */
#include "app/shell/MainActions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qvr {

namespace {

// By default an action has no shortcut and starts disabled. Its object name lets it be found with
// findChild.
QAction* Make(QWidget* owner, const char* name, const QString& caption, const QKeySequence& keys = {},
              bool enabled = false)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        // Shortcuts work anywhere in the main window, menus open or not.
        action->setShortcutContext(Qt::WindowShortcut);
        // Only actions with keys are added to owner; the others are reached through their menus
        // alone.
        owner->addAction(action);
    }
    action->setEnabled(enabled);
    return action;
}

}  // namespace

void BuildMainMenus(QWidget* owner, QMenuBar* bar, TMainActions& a)
{
    // The spaces around each title pad the menu bar entries, and the & marks the letter used with
    // Alt.
    QMenu* file = bar->addMenu(QStringLiteral(" &File "));
    a.Memo1 = Make(owner, "Memo1", QStringLiteral("Memo..."), QKeySequence(Qt::CTRL | Qt::Key_M));
    a.Delete1 = Make(owner, "Delete1", QStringLiteral("Delete..."), QKeySequence(Qt::CTRL | Qt::Key_D));
    a.MoveTo1 = Make(owner, "MoveTo1", QStringLiteral("Move to..."));
    a.CopyToFolder1 = Make(owner, "CopyToFolder1", QStringLiteral("Copy to folder..."));
    a.EmailWav1 = Make(owner, "EmailWav1", QStringLiteral("Email wav file to..."));
    a.SaveAs1 = Make(owner, "SaveAs1", QStringLiteral("Save as..."));
    a.Search1 = Make(owner, "Search1", QStringLiteral("Search..."), QKeySequence(Qt::CTRL | Qt::Key_F));
    a.ExportCallLog1 = Make(owner, "ExportCallLog1", QStringLiteral("Export call log..."));
    // Exit is made with Ctrl+X, then setShortcuts replaces that single key with the pair.
    a.Exit1 = Make(owner, "Exit1", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X), true);
    // Ctrl+X stays for the program's users; Ctrl+Q is how Linux programs quit.
    a.Exit1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // The menu order differs from the creation order: Save as comes before Email.
    file->addActions({a.Memo1, a.Delete1, a.MoveTo1, a.CopyToFolder1, a.SaveAs1, a.EmailWav1, a.Search1});
    file->addSeparator();
    file->addAction(a.ExportCallLog1);
    file->addSeparator();
    file->addAction(a.Exit1);

    // Every tree action starts disabled until whatever handles the tree enables it.
    QMenu* tree = bar->addMenu(QStringLiteral(" &Tree "));
    a.AddNode1 = Make(owner, "AddNode1", QStringLiteral("Add node"));
    a.AddChildNode1 = Make(owner, "AddChildNode1", QStringLiteral("Add child node"));
    a.InsertNode1 = Make(owner, "InsertNode1", QStringLiteral("Insert node"));
    a.DeleteNode1 = Make(owner, "DeleteNode1", QStringLiteral("Delete node..."));
    a.RenameNode1 = Make(owner, "RenameNode1", QStringLiteral("Rename node"));
    a.ExpandNode1 = Make(owner, "ExpandNode1", QStringLiteral("Expand node"));
    a.CollapseNode1 = Make(owner, "CollapseNode1", QStringLiteral("Collapse node"));
    a.ExpandAll1 = Make(owner, "ExpandAll1", QStringLiteral("Expand all"));
    a.CollapseAll1 = Make(owner, "CollapseAll1", QStringLiteral("Collapse all"));
    tree->addActions({a.AddNode1, a.AddChildNode1, a.InsertNode1, a.DeleteNode1, a.RenameNode1});
    tree->addSeparator();
    tree->addActions({a.ExpandNode1, a.CollapseNode1});
    tree->addSeparator();
    tree->addActions({a.ExpandAll1, a.CollapseAll1});

    QMenu* recorder = bar->addMenu(QStringLiteral(" Re&corder "));
    // Ctrl+S here is Stop, not save; Pause, Rewind and Fast forward have no keys.
    a.Play1 = Make(owner, "Play1", QStringLiteral("Play"), QKeySequence(Qt::CTRL | Qt::Key_P));
    a.Pause1 = Make(owner, "Pause1", QStringLiteral("Pause"));
    a.Stop1 = Make(owner, "Stop1", QStringLiteral("Stop"), QKeySequence(Qt::CTRL | Qt::Key_S));
    a.Previous1 = Make(owner, "Previous1", QStringLiteral("Rewind"));
    a.Next1 = Make(owner, "Next1", QStringLiteral("Fast forward"));
    a.Record1 = Make(owner, "Record1", QStringLiteral("Record"), QKeySequence(Qt::CTRL | Qt::Key_R));
    recorder->addActions({a.Play1, a.Pause1, a.Stop1, a.Previous1, a.Next1, a.Record1});

    QMenu* post = bar->addMenu(QStringLiteral(" &Post processing "));
    a.mnLevel = Make(owner, "mnLevel", QStringLiteral("Volume level"));
    a.mnEqualizer = Make(owner, "mnEqualizer", QStringLiteral("Voice equalizer"));
    post->addActions({a.mnLevel, a.mnEqualizer});

    QMenu* options = bar->addMenu(QStringLiteral(" &Options "));
    a.Settings1 = Make(owner, "Settings1", QStringLiteral("Settings..."));
    options->addAction(a.Settings1);
    a.PhoneBook1 = Make(owner, "PhoneBook1", QStringLiteral("Phone book..."));
    options->addAction(a.PhoneBook1);
    // Modem is a submenu, so it is stored as a QMenu. On and Off are checkable but not grouped
    // here, so checking one does not uncheck the other unless a handler does.
    a.Modem1 = options->addMenu(QStringLiteral("Modem"));
    a.Modem1->setObjectName(QStringLiteral("Modem1"));
    a.On1 = Make(owner, "On1", QStringLiteral("On"));
    a.Off1 = Make(owner, "Off1", QStringLiteral("Off"));
    a.On1->setCheckable(true);
    a.Off1->setCheckable(true);
    a.Modem1->addActions({a.On1, a.Off1});
    options->addSeparator();
    a.Diagnostics = Make(owner, "Diagnostics", QStringLiteral("Diagnostics"));
    options->addAction(a.Diagnostics);

    QMenu* help = bar->addMenu(QStringLiteral(" &Help "));
    // Help1 keeps the menu itself so the shell can react just before it opens.
    a.Help1 = help;
    a.Contents1 = Make(owner, "Contents1", QStringLiteral("Contents..."), {}, true);
    help->addAction(a.Contents1);
    a.OtherProducts1 = help->addMenu(QStringLiteral("Other products"));
    a.OtherProducts1->setObjectName(QStringLiteral("OtherProducts1"));
    // This entry starts enabled; the shell hides its submenu when the file it opens is missing.
    a.SonefaUSB1 = Make(owner, "SonefaUSB1", QStringLiteral("Sonefa USB"), {}, true);
    a.OtherProducts1->addAction(a.SonefaUSB1);
    a.ReportProblem1 = Make(owner, "ReportProblem1", QStringLiteral("Report a problem..."));
    help->addAction(a.ReportProblem1);
    help->addSeparator();
    a.About1 = Make(owner, "About1", QStringLiteral("About"), {}, true);
    help->addAction(a.About1);
}

QMenu* BuildTrayMenu(QWidget* owner, TMainActions& a)
{
    // The tray menu belongs to owner and is returned for the tray icon. Its actions are separate
    // objects from the main menu's, so enabling Play1 does not enable TrayPlay.
    auto* menu = new QMenu(owner);
    a.TrayShow = Make(owner, "TrayShow", QStringLiteral("Show"), {}, true);
    a.TrayPlay = Make(owner, "TrayPlay", QStringLiteral("Play"));
    a.TrayStop = Make(owner, "TrayStop", QStringLiteral("Stop"));
    a.TrayRecord = Make(owner, "TrayRecord", QStringLiteral("Record"));
    // These are checkable like On1 and Off1 but not linked to them, so the two pairs stay in step
    // only if a handler sets both.
    a.TrayModemOn = Make(owner, "TrayModemOn", QStringLiteral("On"));
    a.TrayModemOff = Make(owner, "TrayModemOff", QStringLiteral("Off"));
    a.TrayModemOn->setCheckable(true);
    a.TrayModemOff->setCheckable(true);
    // Exit and Show start enabled, so the window can always be brought back or closed from the
    // tray.
    a.TrayExit = Make(owner, "TrayExit", QStringLiteral("Exit"), {}, true);
    menu->addAction(a.TrayShow);
    menu->addSeparator();
    menu->addActions({a.TrayPlay, a.TrayStop, a.TrayRecord});
    menu->addSeparator();
    menu->addActions({a.TrayModemOn, a.TrayModemOff});
    menu->addSeparator();
    menu->addAction(a.TrayExit);
    return menu;
}

}  // namespace qvr
