#include "app/shell/MainWindow.h"

#include "audio/display/LevelDisplay.h"
#include "app/StartupNotices.h"
#include "app/shell/AboutBox.h"
#include "app/shell/TrayIcon.h"
#include "app/shell/WindowPlacement.h"
#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"
#include "platform/EventWait.h"
#include "platform/Prompts.h"
#include "settings/UnreadableConfig.h"
#include "settings/config/IniFile.h"
#include "settings/IniKeys.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSessionManager>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace qvr {

bool StartupComplete = false;

namespace {

const QString kBrochure = QStringLiteral("Sonefa USB brochure.pdf");

QToolButton* MakeButton(QWidget* parent, const char* name, const QIcon& icon, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(icon);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    return b;
}

// A tool button that runs an action and follows its enabled state.
void BindButton(QToolButton* button, QAction* action)
{
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    button->setEnabled(action->isEnabled());
}

QIcon RecordIcon()
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QRectF(4, 4, 12, 12));
    return QIcon(pm);
}

}  // namespace

TfmQvr::TfmQvr(const QString& appDir, const QString& argument1, QWidget* parent)
    : QMainWindow(parent), OpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      argument1_(argument1)
{
    setObjectName(QStringLiteral("fmQvr"));
    // 1. The program folder becomes the current directory.
    if (!EnterAppDir(appDir)) Prompts().ShowError(QStringLiteral("Error setting starting directory"));
    AppDir = QDir::currentPath();
    SetPromptsParent(this);

    // 2. Layout and the initial state.
    setMinimumSize(450, 320);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    BuildLayout();
    TrackBar1->setEnabled(false);

    // 5. The configuration file; one that cannot be read is kept aside.
    iniFile_ = std::make_unique<TIniFile>(AppFile(QStringLiteral("qvr.ini")));
    IniFile = iniFile_.get();
    if (const QString aside = SetAsideUnreadableConfig(*iniFile_, Clock().Now()); !aside.isEmpty())
        Prompts().ShowError(aside);

    // 6. Placement, with the design placement as the default.
    RestorePlacement();

    // 7., 8.
    setWindowTitle(QStringLiteral("Quorvel"));
    pnlTree->setFocus();
    if (IniFile->ReadBool(ini::kParams, ini::params::kStartUp, false)) ExitRequested = false;
    DeveloperKeys = argument1_.compare(QLatin1String("ONIDE"), Qt::CaseInsensitive) == 0;

    WireShellActions();
    dialogPlacement_ = new TDialogPlacement(this);
    qApp->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &TfmQvr::OnIdle);
    // The session may end: say yes at once, ask nothing, and close.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { EndSession(); });
}

TfmQvr::~TfmQvr()
{
    qApp->removeEventFilter(this);
    if (IniFile == iniFile_.get()) IniFile = nullptr;
    SetPromptsParent(nullptr);
    ResumePrompts();
}

void TfmQvr::BuildLayout()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildToolBar());

    Panel3 = new QFrame(central);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    Panel3->setFixedHeight(60);
    pBox = new TLevelDisplay(Panel3);
    column->addWidget(Panel3);
    column->addWidget(BuildPlayerRow());

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    Splitter1->setChildrenCollapsible(false);
    pnlTree = new QWidget(Splitter1);
    pnlTree->setObjectName(QStringLiteral("pnlTree"));
    pnlTree->setLayout(new QVBoxLayout);
    pnlTree->layout()->setContentsMargins(0, 0, 0, 0);
    pnlTree->setFocusPolicy(Qt::StrongFocus);
    pnlList = new QWidget(Splitter1);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    pnlList->setLayout(new QVBoxLayout);
    pnlList->layout()->setContentsMargins(0, 0, 0, 0);
    pnlList->layout()->setSpacing(0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({125, kDesignWidth - 125 - 4});
    column->addWidget(Splitter1, 1);
    setCentralWidget(central);

    BuildMainMenus(this, menuBar(), Actions);
    BuildStatusBar();
    TrayIcon = new TTrayIcon(BuildTrayMenu(this, Actions), this);
    // At start the animation list is set, not cycling, at its first icon.
    TrayIcon->SetIconList(TTrayIcon::TIconList::Animation);
    TrayIcon->SetIconIndex(0);
}

QWidget* TfmQvr::BuildToolBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlToolBar"));
    bar->setFixedHeight(38);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    QStyle* s = style();
    tbFirst = MakeButton(bar, "tbFirst", s->standardIcon(QStyle::SP_MediaSkipBackward), QStringLiteral("First file"));
    tbPrior = MakeButton(bar, "tbPrior", s->standardIcon(QStyle::SP_ArrowLeft), QStringLiteral("Prior file"));
    tbNext = MakeButton(bar, "tbNext", s->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("Next file"));
    tbLast = MakeButton(bar, "tbLast", s->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("Last file"));
    tbDelete = MakeButton(bar, "tbDelete", s->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Delete files"));
    tbSearch = MakeButton(bar, "tbSearch", s->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Search"));
    tbSearch->setText(QStringLiteral("Search"));
    tbSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbEmail = MakeButton(bar, "tbEmail", s->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Email to..."));
    tbEmail->setText(QStringLiteral("Email to"));
    tbEmail->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbHelp = MakeButton(bar, "tbHelp", s->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("Help"));
    for (QToolButton* b : {tbFirst, tbPrior, tbNext, tbLast}) {
        b->setEnabled(false);  // the recordings list moves them
        row->addWidget(b);
    }
    row->addSpacing(8);
    for (QToolButton* b : {tbDelete, tbSearch, tbEmail, tbHelp}) row->addWidget(b);
    row->addStretch(1);
    return bar;
}

QWidget* TfmQvr::BuildPlayerRow()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlPlayer"));
    panel->setFixedHeight(61);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 0, 4, 2);
    column->setSpacing(0);
    TrackBar1 = new QSlider(Qt::Horizontal, panel);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 1000);
    lbTime = new QLabel(panel);
    lbTime->setObjectName(QStringLiteral("lbTime"));
    lbTime->setTextFormat(Qt::PlainText);
    lbTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* position = new QHBoxLayout;
    position->addWidget(TrackBar1, 1);
    position->addWidget(lbTime);
    column->addLayout(position);
    auto* row = new QHBoxLayout;
    QStyle* s = style();
    Playsb1 = MakeButton(panel, "Playsb1", s->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Play"));
    PauseSb1 = MakeButton(panel, "PauseSb1", s->standardIcon(QStyle::SP_MediaPause), QStringLiteral("Pause"));
    StopSb1 = MakeButton(panel, "StopSb1", s->standardIcon(QStyle::SP_MediaStop), QStringLiteral("Stop"));
    PrevSb1 = MakeButton(panel, "PrevSb1", s->standardIcon(QStyle::SP_MediaSeekBackward), QStringLiteral("Rewind"));
    NextSb1 = MakeButton(panel, "NextSb1", s->standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("Fast forward"));
    RecSb1 = MakeButton(panel, "RecSb1", RecordIcon(), QStringLiteral("Record"));
    // Play, Pause and Record are one group: at most one down, all may be up.
    for (QToolButton* b : {Playsb1, PauseSb1, RecSb1}) {
        b->setCheckable(true);
        connect(b, &QToolButton::toggled, this, [this, b](bool down) {
            if (!down) return;
            for (QToolButton* other : {Playsb1, PauseSb1, RecSb1}) {
                if (other != b) other->setChecked(false);
            }
        });
    }
    for (QToolButton* b : {Playsb1, PauseSb1, StopSb1, PrevSb1, NextSb1, RecSb1}) {
        b->setEnabled(false);  // enabled by the player and the recorder when they are wired in
        row->addWidget(b);
    }
    row->addStretch(1);
    TrackBar2 = new QSlider(Qt::Horizontal, panel);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    TrackBar2->setRange(0, 16);
    TrackBar2->setValue(8);
    TrackBar2->setToolTip(QStringLiteral("Volume"));
    TrackBar2->setFixedWidth(110);
    row->addWidget(TrackBar2);
    column->addLayout(row);
    return panel;
}

void TfmQvr::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setTextFormat(Qt::PlainText);  // the model name comes from the modem
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(kStatusWidths[i]);
        // Tall enough for a line of text before the panel has any.
        label->setMinimumHeight(label->fontMetrics().height() + 2 * label->frameWidth());
        bar->addWidget(label, i == 2 ? 1 : 0);
        StatusPanel[i] = label;
    }
    // The first two panels are as wide as the widest text they show.
    FitStatusPanel(0, QStringLiteral(" Modem off"));
    FitStatusPanel(1, QStringLiteral(" COM PORT 16"));
    bar->setMinimumHeight(std::max(25, bar->sizeHint().height()));
}

void TfmQvr::FitStatusPanel(int panel, const QString& text)
{
    QLabel* label = StatusPanel[panel];
    const int needed = std::max({kStatusWidths[panel], label->minimumWidth(),
                                 label->fontMetrics().horizontalAdvance(text) + 2 * label->frameWidth() + 8});
    // The last panel takes the rest of the bar; the window widens for a
    // model name that would not fit.
    if (panel == 2) label->setMinimumWidth(needed);
    else label->setFixedWidth(needed);
    FitWidthToBars();
}

void TfmQvr::FitWidthToBars()
{
    // Every menu stays on the bar and every status panel in view, however large the desktop's font.
    const int needed = std::max(menuBar()->sizeHint().width(), statusBar()->minimumSizeHint().width());
    setMinimumWidth(needed);
    if (width() < needed) resize(needed, height());
}

void TfmQvr::WireShellActions()
{
    TMainActions& a = Actions;
    connect(a.Exit1, &QAction::triggered, this, &TfmQvr::RequestExit);
    connect(a.TrayExit, &QAction::triggered, this, &TfmQvr::RequestExit);
    connect(a.TrayShow, &QAction::triggered, this, &TfmQvr::ShowFromTray);
    connect(TrayIcon, &TTrayIcon::ShowRequested, this, &TfmQvr::ShowFromTray);
    connect(a.Contents1, &QAction::triggered, this, &TfmQvr::OpenHelp);
    connect(tbHelp, &QToolButton::clicked, this, &TfmQvr::OpenHelp);
    connect(a.About1, &QAction::triggered, this, [this] {
        TAboutBox box(this);
        Prompts().ExecDialog(box);
    });
    // The brochure is not shipped: the entry is offered only where one was put.
    connect(a.Help1, &QMenu::aboutToShow, this, [this] {
        Actions.OtherProducts1->menuAction()->setVisible(!FindDataFile(AppDir, kBrochure).isEmpty());
    });
    connect(a.SonefaUSB1, &QAction::triggered, this, [this] {
        const QString brochure = FindDataFile(AppDir, kBrochure);
        if (brochure.isEmpty()) {
            Prompts().ShowMessage(QStringLiteral("The %1 is not available.").arg(kBrochure));
            return;
        }
        OpenDocument(QStringLiteral("the brochure"), brochure, QStringLiteral("a PDF viewer"));
    });
    BindButton(tbDelete, a.Delete1);
    BindButton(tbSearch, a.Search1);
    BindButton(tbEmail, a.EmailWav1);
    // The record button follows the Record menu item.
    connect(a.Record1, &QAction::changed, RecSb1, [this] { RecSb1->setEnabled(Actions.Record1->isEnabled()); });
}

void TfmQvr::RestorePlacement()
{
    move(kDesignLeft, kDesignTop);
    resize(kDesignWidth, kDesignHeight);
    const QString p = ini::kParams;
    const int top = IniFile->ReadInteger(p, ini::params::kMainTop, y());
    const int left = IniFile->ReadInteger(p, ini::params::kMainLeft, x());
    const int width = IniFile->ReadInteger(p, ini::params::kMainWid, this->width());
    const int height = IniFile->ReadInteger(p, ini::params::kMainHeight, this->height());
    move(left, top);
    resize(width, height);
    firstStart_ = !IniFile->ValueExists(p, ini::params::kMainWid);
    // A placement saved on a larger screen, or at a smaller text size.
    KeepInside(this, AvailableArea(this));
}

void TfmQvr::MarkImplemented(std::initializer_list<QObject*> controls)
{
    for (QObject* c : controls) c->setProperty("qvrImplemented", true);
}

void TfmQvr::SetControlEnabled(QObject* control, bool enabled)
{
    if (enabled && !control->property("qvrImplemented").toBool()) return;
    if (auto* action = qobject_cast<QAction*>(control)) action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(control)) widget->setEnabled(enabled);
}

void TfmQvr::SetRecordEnabled(bool enabled)
{
    for (QObject* c : std::initializer_list<QObject*>{RecSb1, Actions.Record1, Actions.TrayRecord})
        SetControlEnabled(c, enabled);
}

void TfmQvr::SetStatusText(int panel, const QString& text)
{
    if (panel < 0 || panel >= 3) return;
    FitStatusPanel(panel, text);
    StatusPanel[panel]->setText(text);
}

void TfmQvr::FinishStartup(bool portOpen)
{
    if (!portOpen) SetRecordEnabled(false);
    SetStatusText(1, QStringLiteral(" COM PORT ") + QString::number(ModemParams.Port));
    SetStatusText(2, QStringLiteral(" ") + ModemParams.Model);
}

void TfmQvr::ShowAtStart()
{
    if (firstStart_ && Hooks.ListWidthForTypicalRow) {
        const int tree = Splitter1->sizes().value(0);
        const int need = (tree > 0 ? tree : 125) + Splitter1->handleWidth() + Hooks.ListWidthForTypicalRow();
        if (need > width()) resize(need, height());
    }
    KeepInside(this, AvailableArea(this));
    // Started at log-on with run-at-log-on on: straight into the notification area.
    const bool atLogOn = argument1_.compare(QLatin1String("STARTUP"), Qt::CaseInsensitive) == 0;
    if (!ExitRequested && atLogOn) {
        if (TrayIcon->Available()) return;
        showMinimized();
        return;
    }
    show();
}

void TfmQvr::ShowFromTray()
{
    show();
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void TfmQvr::OpenDocument(const QString& what, const QString& file, const QString& opener)
{
    if (OpenUrl(QUrl::fromLocalFile(file))) return;
    // No launcher on the desktop: Qt says so on standard error alone.
    Log(QStringLiteral("No program of the desktop opened ") + file);
    Prompts().ShowError(QStringLiteral("Unable to open %1\nNo program of this desktop opens it: open the file %2 in %3.")
                            .arg(what, file, opener));
}

void TfmQvr::OpenHelp()
{
    const QString help = FindDataFile(AppDir, QStringLiteral("Help.html"));
    if (help.isEmpty()) {
        Prompts().ShowError(QStringLiteral("\"Help.html\" file does not exist"));
        return;
    }
    OpenDocument(QStringLiteral("the help"), help, QStringLiteral("a web browser"));
}

void TfmQvr::RequestExit()
{
    ExitRequested = true;
    close();
}

void TfmQvr::EndSession()
{
    if (SessionEnding || closeGranted_) return;
    SessionEnding = true;
    ExitRequested = true;
    // Nobody may be there to answer: the open dialogs go, and every later
    // prompt returns at once; what it would have said goes to the log.
    EndPrompts([](const QString& text) { Log(QStringLiteral("Not shown, the program ends: ") + OneLogLine(text)); });
    // Run from the event loop once the handler that asked has returned (it
    // may be a question's, whose own close is still on the way).
    QTimer::singleShot(0, this, &TfmQvr::GrantClose);
}

void TfmQvr::GrantClose()
{
    if (closeGranted_) return;
    if (Hooks.PlayerPlaying && Hooks.PlayerPlaying() && Hooks.StopAction) Hooks.StopAction();
    if (Hooks.Receiving && Hooks.Receiving() && Hooks.StopAction) Hooks.StopAction();
    closeGranted_ = true;
    CloseSteps();
    hide();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool TfmQvr::CloseQuery()
{
    if (Hooks.PlayerPlaying && Hooks.PlayerPlaying() && Hooks.StopAction) Hooks.StopAction();
    if (IniFile->ReadBool(ini::kParams, ini::params::kStartUp, false) && !ExitRequested) {
        showMinimized();
        return false;
    }
    if (!Hooks.Receiving || !Hooks.Receiving()) return true;
    // At the end of a session nothing may be asked: keep the call and go.
    if (SessionEnding || Prompts().Confirm(QStringLiteral("Exit while recording?"))) {
        if (Hooks.StopAction) Hooks.StopAction();
        return true;
    }
    return false;
}

void TfmQvr::CloseSteps()
{
    try {
        QFile::remove(QStringLiteral("temp.wav"));
        QFile::remove(QStringLiteral("tempFileWav.wav"));
        if (Hooks.SaveTree) Hooks.SaveTree();
        const QString p = ini::kParams;
        IniFile->WriteInteger(p, ini::params::kMainTop, y());
        IniFile->WriteInteger(p, ini::params::kMainLeft, x());
        IniFile->WriteInteger(p, ini::params::kMainWid, width());
        IniFile->WriteInteger(p, ini::params::kMainHeight, height());
        IniFile->WriteInteger(p, ini::params::kVolume, TrackBar2->value());
        IniFile->WriteInteger(p, ini::params::kSplitter, pnlTree->width());
        if (Hooks.SaveColumnWidths) Hooks.SaveColumnWidths(*IniFile);
        // The modem's "Distinctive" command is the wizard's, left as it found it.
        Closing = true;
    } catch (const std::exception&) {
        Prompts().ShowError(QStringLiteral("Error fmQvr.Close"));
    }
}

void TfmQvr::closeEvent(QCloseEvent* event)
{
    if (closeGranted_) {
        event->accept();
        return;
    }
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    // The session ended while the question waited: its close has run.
    if (closeGranted_) {
        event->accept();
        return;
    }
    closeGranted_ = true;
    CloseSteps();
    event->accept();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TfmQvr::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The desktop frames the window only once it is shown: then the frame
    // is known and the whole of it is brought inside.
    if (!event->spontaneous()) QTimer::singleShot(0, this, [this] { KeepInside(this, AvailableArea(this)); });
}

void TfmQvr::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimised, the program lives in the notification area where there is one.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayIcon->Available()) {
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TfmQvr::OnIdle()
{
    // Idle means the main loop has nothing to do, not a wait inside a handler.
    if (!StartupComplete || InsideWait()) return;
    // Work runs as queued calls, outside the dispatcher, so that errors reach
    // the general error report and nested waits are safe.
    if (Hooks.TakeRecordRequest && Hooks.RecordAction && Hooks.TakeRecordRequest()) {
        QMetaObject::invokeMethod(this, [this] { Hooks.RecordAction(); }, Qt::QueuedConnection);
    }
    if (TreeSavePending) {
        TreeSavePending = false;
        if (Hooks.SaveTree) QMetaObject::invokeMethod(this, [this] { Hooks.SaveTree(); }, Qt::QueuedConnection);
    }
}

bool TfmQvr::eventFilter(QObject* watched, QEvent* event)
{
    // The display's bitmap follows the panel until the program closes. The
    // panel's own resize, not the window's: at the first show the window is
    // resized before its layout has sized the panel.
    if (watched == Panel3 && event->type() == QEvent::Resize && !Closing && pBox)
        pBox->FollowPanelWidth(Panel3->width());
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(key->key(), key->modifiers() & ~Qt::KeypadModifier)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfmQvr::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        OpenHelp();
        return true;
    }
    if (!DeveloperKeys || modifiers != Qt::AltModifier) return false;
    switch (key) {
    case Qt::Key_2:
        if (fmMonitor) {
            fmMonitor->show();
            fmMonitor->raise();
        }
        return true;
    case Qt::Key_6:
        RedirectionEnabled = true;
        Prompts().ShowMessage(QStringLiteral("Redirection enabled"));
        return true;
    default:
        return Hooks.DeveloperKey && Hooks.DeveloperKey(key);
    }
}

}  // namespace qvr
