/*
 * Builds the settings dialog over a TfmSettings object and keeps the two in step. Its pages are
 * General, Modem, Parameters, Media player, Monitor, Auto record and Storage. Widgets write
 * through to the settings as they change (ConnectToSettings), and ShowSettings copies the settings
 * back into the widgets with their signals blocked. Execute runs FormShow, which reloads stored
 * values and the modem profile from the ini file, and then shows the dialog through the prompts.
 * OK checks the storage folder and the chosen voice coding before it writes the gains, the coding,
 * the recording format, the start-up entry and the settings; Cancel or closing the window reloads
 * the stored settings, which drops every edit.
 */
#include "app/settings/SettingsDialog.h"

#include "app/settings/RetentionPage.h"

#include "app/settings/StorageFolder.h"
#include "app/settings/StorageMove.h"
#include "audio/AudioConvertor.h"
#include "audio/WaveFormat.h"
#include "engine/ModemEngine.h"
#include "library/catalogue/Catalogue.h"
#include "library/list/SelectFolderForm.h"
#include "log/Monitor.h"
#include "platform/AppFolder.h"
#include "platform/ColorNumber.h"
#include "platform/Prompts.h"
#include "profile/ProgramState.h"
#include "settings/GainCommand.h"
#include "settings/IniKeys.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"
#include "setup/CodingChoice.h"
#include "setup/ModemWizardForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvr {

namespace {

using namespace ini;

const QString kNoModem = QStringLiteral("No modem detected");

QLabel* PlainLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A colour square, as large as a line of text is high.
QFrame* Swatch(QWidget* parent)
{
    auto* swatch = new QFrame(parent);
    swatch->setFrameShape(QFrame::Box);
    // The side is the font's line height plus 6 pixels for the box frame.
    const int side = swatch->fontMetrics().height() + 6;
    swatch->setFixedSize(side, side);
    swatch->setAutoFillBackground(true);
    return swatch;
}

void Paint(QFrame* swatch, const QColor& color)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, color);
    swatch->setPalette(p);
}

void Show(QCheckBox* box, bool checked)
{
    // Every Show overload blocks the widget's signals, so loading a value does not write it back
    // through the handlers from ConnectToSettings.
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

void Show(QSpinBox* box, const TRangeValue& value)
{
    const QSignalBlocker quiet(box);
    // The range is set before the value, so the stored value is not clamped by the previous range.
    box->setRange(value.Min(), value.Max());
    box->setValue(value.Value());
}

void Show(QSlider* slider, const TRangeValue& value)
{
    const QSignalBlocker quiet(slider);
    slider->setRange(value.Min(), value.Max());
    slider->setValue(value.Value());
}

void Show(QComboBox* list, const TListValue& value)
{
    const QSignalBlocker quiet(list);
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->itemText(i);
    // The items are replaced only when they differ, so an unchanged list keeps its entries and
    // only the index moves.
    if (lines != value.Items()) {
        list->clear();
        list->addItems(value.Items());
    }
    list->setCurrentIndex(value.ItemIndex());
}

// A gain slider with "Low" and "High" under its ends.
QGroupBox* SliderGroup(const QString& caption, QSlider* slider)
{
    auto* group = new QGroupBox(caption);
    slider->setTickPosition(QSlider::TicksBelow);
    auto* grid = new QGridLayout(group);
    grid->addWidget(slider, 0, 0, 1, 2);
    grid->addWidget(PlainLabel(QStringLiteral("Low")), 1, 0, Qt::AlignLeft);
    grid->addWidget(PlainLabel(QStringLiteral("High")), 1, 1, Qt::AlignRight);
    return group;
}

}  // namespace

TSettingsDialog::TSettingsDialog(TfmSettings& settings, TfmModem& modem, TSpecModemForm* wizard, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), settings_(settings), modem_(modem),
      wizard_(wizard)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Every page's tab shown whole, side by side.
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    PageControl1->addTab(tsGeneral = BuildGeneral(), QStringLiteral("General"));
    PageControl1->addTab(tsModem = BuildModem(), QStringLiteral("Modem"));
    PageControl1->addTab(tsParameters = BuildParameters(), QStringLiteral("Parameters"));
    PageControl1->addTab(tsMediaPlayer = BuildMediaPlayer(), QStringLiteral("Media player"));
    PageControl1->addTab(tsMonitor = BuildMonitor(), QStringLiteral("Monitor"));
    PageControl1->addTab(tsAutoRecord = BuildAutoRecord(), QStringLiteral("Auto record"));
    PageControl1->addTab(tsStorage = BuildStorage(), QStringLiteral("Storage"));
    // Parameters re-reads the modem's gain ranges and Storage re-reads the disk usage each time
    // their page is shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        QWidget* page = PageControl1->currentWidget();
        if (page == tsParameters) {
            tsParametersShow();
            BtnOk->setFocus();
        } else if (page == tsStorage) {
            tsStorageShow();
        }
    });

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOk, &QPushButton::clicked, this, &TSettingsDialog::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TSettingsDialog::BtnCancelClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    // As large as the pages' texts need, and no larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The handlers are connected before the first ShowSettings, which blocks their signals, so
    // showing the initial values writes nothing back.
    ConnectToSettings();
    ShowSettings();
}

QWidget* TSettingsDialog::BuildGeneral()
{
    auto* page = new QWidget;
    auto* format = new QGroupBox(QStringLiteral("File  compression format  "));
    lbFormat = PlainLabel();
    BtnChoose = new QPushButton(QStringLiteral("Select"));
    auto* formatRow = new QHBoxLayout(format);
    formatRow->addWidget(lbFormat, 1);
    formatRow->addWidget(BtnChoose);
    auto* fonts = new QGroupBox(QStringLiteral(" Fonts "));
    lbFonts = PlainLabel();
    FontsBtn = new QPushButton(QStringLiteral("Select"));
    auto* fontsRow = new QHBoxLayout(fonts);
    fontsRow->addWidget(lbFonts, 1);
    fontsRow->addWidget(FontsBtn);
    cbStartup = new QCheckBox(QStringLiteral("Run as a system service (load at start up)"));
    lbStartupFolder = PlainLabel();
    lbStartupFolder->setObjectName(QStringLiteral("lbStartupFolder"));
    lbStartupFolder->setIndent(lbStartupFolder->fontMetrics().height() + 4);  // under the box's text
    cbCallerID = new QCheckBox(QStringLiteral("Enable caller ID"));
    cbNotices = new QCheckBox(QStringLiteral("Show calls and recordings as desktop notifications"));
    cbNotices->setObjectName(QStringLiteral("cbNotices"));
    connect(BtnChoose, &QPushButton::clicked, this, &TSettingsDialog::BtnChooseClick);
    connect(FontsBtn, &QPushButton::clicked, this, &TSettingsDialog::FontsBtnClick);

    auto* column = new QVBoxLayout(page);
    column->addWidget(format);
    column->addWidget(fonts);
    column->addWidget(cbStartup);
    column->addWidget(lbStartupFolder);
    column->addWidget(cbCallerID);
    column->addWidget(cbNotices);
    column->addStretch(1);
    return page;
}

QWidget* TSettingsDialog::BuildModem()
{
    auto* page = new QWidget;
    auto* model = new QGroupBox(QStringLiteral(" Model "));
    Label1 = PlainLabel();
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = PlainLabel();
    Label2->setObjectName(QStringLiteral("Label2"));
    auto* modelColumn = new QVBoxLayout(model);
    modelColumn->addWidget(Label1);
    modelColumn->addWidget(Label2);
    btnFindModems = new QPushButton(QStringLiteral("Find modems"));
    connect(btnFindModems, &QPushButton::clicked, this, &TSettingsDialog::btnFindModemsClick);
    auto* top = new QHBoxLayout;
    top->addWidget(model, 1);
    top->addWidget(btnFindModems, 0, Qt::AlignBottom);

    seTimeOut = new QSpinBox;
    cbVsm = new QComboBox;
    cbVsm->setObjectName(QStringLiteral("cbVsm"));
    cbBaudrate = new QComboBox;
    cbFlowCntr = new QComboBox;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Time out (sec)"), seTimeOut);
    form->addRow(QStringLiteral("Voice Compression"), cbVsm);
    form->addRow(QStringLiteral("Baudrate"), cbBaudrate);
    form->addRow(QStringLiteral("Flow control"), cbFlowCntr);

    auto* column = new QVBoxLayout(page);
    column->addLayout(top);
    column->addLayout(form);
    column->addStretch(1);
    return page;
}

QWidget* TSettingsDialog::BuildParameters()
{
    auto* page = new QWidget;
    SpkVolTr = new QSlider(Qt::Horizontal);
    SpkVolTr->setObjectName(QStringLiteral("SpkVolTr"));
    RecGainTr = new QSlider(Qt::Horizontal);
    RecGainTr->setObjectName(QStringLiteral("RecGainTr"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(SliderGroup(QStringLiteral("  Modem speaker volume  "), SpkVolTr));
    column->addWidget(SliderGroup(QStringLiteral("   Recording level   "), RecGainTr));
    column->addStretch(1);
    return page;
}

QWidget* TSettingsDialog::BuildMediaPlayer()
{
    auto* page = new QWidget;
    cbExtPlayer = new QCheckBox(QStringLiteral("External media player"));
    edExtPlayer = new QLineEdit;
    edExtPlayer->setPlaceholderText(QStringLiteral("the desktop's default application"));
    Button2 = new QPushButton(QStringLiteral("Browse"));
    // Connected to clicked rather than toggled, so it responds only to the user; FormShow calls
    // cbExtPlayerClick itself after loading the box.
    connect(cbExtPlayer, &QCheckBox::clicked, this, &TSettingsDialog::cbExtPlayerClick);
    connect(Button2, &QPushButton::clicked, this, &TSettingsDialog::Button2Click);
    auto* row = new QHBoxLayout;
    row->addWidget(edExtPlayer, 1);
    row->addWidget(Button2);
    auto* column = new QVBoxLayout(page);
    column->addWidget(cbExtPlayer);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

QWidget* TSettingsDialog::BuildMonitor()
{
    auto* page = new QWidget;
    cbPlay = new QCheckBox(QStringLiteral("Enable during play"));
    cbRecord = new QCheckBox(QStringLiteral("Enable during record"));
    cbxPoints = new QComboBox;
    auto* points = new QFormLayout;
    points->addRow(QStringLiteral("Points to display"), cbxPoints);
    auto* color = new QGroupBox(QStringLiteral(" Color "));
    Shape3 = Swatch(color);
    Shape4 = Swatch(color);
    BtnBackColor = new QPushButton(QStringLiteral("Background"));
    BtnTraceColor = new QPushButton(QStringLiteral("Trace"));
    connect(BtnBackColor, &QPushButton::clicked, this, &TSettingsDialog::BtnBackColorClick);
    connect(BtnTraceColor, &QPushButton::clicked, this, &TSettingsDialog::BtnTraceColorClick);
    auto* grid = new QGridLayout(color);
    grid->addWidget(Shape3, 0, 0);
    grid->addWidget(BtnBackColor, 0, 1);
    grid->addWidget(Shape4, 1, 0);
    grid->addWidget(BtnTraceColor, 1, 1);
    grid->setColumnStretch(2, 1);

    auto* column = new QVBoxLayout(page);
    column->addWidget(cbPlay);
    column->addWidget(cbRecord);
    column->addLayout(points);
    column->addWidget(color);
    column->addStretch(1);
    return page;
}

QWidget* TSettingsDialog::BuildAutoRecord()
{
    auto* page = new QWidget;
    cbAutoMode = new QCheckBox(QStringLiteral("Automatically record all incoming calls when i lift handset"));
    // Connected to clicked as well; FormShow and btnFindModemsClick call EnableAutoRecordGroup
    // themselves after changing the box.
    connect(cbAutoMode, &QCheckBox::clicked, this, &TSettingsDialog::EnableAutoRecordGroup);
    gbConditions = new QGroupBox(QStringLiteral(" Conditions "));
    gbConditions->setObjectName(QStringLiteral("gbConditions"));
    seDiscTime = new QSpinBox;
    cbRejectCall = new QCheckBox(QStringLiteral("Reject call recording after"));
    seRejectRings = new QSpinBox;
    auto* grid = new QGridLayout(gbConditions);
    grid->addWidget(PlainLabel(QStringLiteral("Disconnect after ")), 0, 0);
    grid->addWidget(seDiscTime, 0, 1);
    grid->addWidget(PlainLabel(QStringLiteral("seconds of silence or beep tone")), 0, 2);
    grid->addWidget(cbRejectCall, 1, 0);
    grid->addWidget(seRejectRings, 1, 1);
    grid->addWidget(PlainLabel(QStringLiteral("rings")), 1, 2);
    grid->setColumnStretch(3, 1);

    auto* column = new QVBoxLayout(page);
    column->addWidget(cbAutoMode);
    column->addWidget(gbConditions);
    column->addStretch(1);
    return page;
}

QWidget* TSettingsDialog::BuildStorage()
{
    auto* page = new QWidget;
    edWavdir = new QLineEdit;
    edWavdir->setObjectName(QStringLiteral("edWavdir"));
    edWavdir->setReadOnly(true);
    sbWavDir = new QToolButton;
    sbWavDir->setObjectName(QStringLiteral("sbWavDir"));
    sbWavDir->setText(QStringLiteral("..."));
    sbWavDir->setToolTip(QStringLiteral("Select folder"));
    connect(sbWavDir, &QToolButton::clicked, this, &TSettingsDialog::sbWavDirClick);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edWavdir, 1);
    folderRow->addWidget(sbWavDir);

    Label18 = PlainLabel();
    Label18->setObjectName(QStringLiteral("Label18"));
    OvcMeter1 = new QProgressBar;
    OvcMeter1->setObjectName(QStringLiteral("OvcMeter1"));
    OvcMeter1->setRange(0, 100);
    OvcMeter1->setValue(0);
    OvcMeter1->setFormat(QStringLiteral("%p%"));
    OvcMeter1->setAlignment(Qt::AlignCenter);
    // The bar's percentage is the used space, drawn as a red chunk over a lime background to match
    // the legend below.
    OvcMeter1->setStyleSheet(QStringLiteral("QProgressBar { background: lime; border: 1px solid gray; color: black; }"
                                            "QProgressBar::chunk { background: red; }"));
    auto* legend = new QGridLayout;
    const std::pair<QColor, QString> keys[] = {{Qt::red, QStringLiteral("Used space")},
                                               {QColor(0, 255, 0), QStringLiteral("Free space")}};
    int row = 0;
    for (const auto& [color, text] : keys) {
        QFrame* square = Swatch(page);
        Paint(square, color);
        legend->addWidget(square, row, 0);
        legend->addWidget(PlainLabel(text), row, 1);
        ++row;
    }
    legend->setColumnStretch(2, 1);

    auto* column = new QVBoxLayout(page);
    column->addWidget(PlainLabel(QStringLiteral("Storage folder")));
    column->addLayout(folderRow);
    column->addWidget(Label18);
    column->addWidget(OvcMeter1);
    column->addLayout(legend);
    // The retention page edits the same settings object as the rest of the dialog.
    column->addWidget(tsRetention = new TRetentionPage(settings_));
    column->addStretch(1);
    return page;
}

void TSettingsDialog::ConnectToSettings()
{
    TfmSettings& s = settings_;
    // The folder label depends on this box, so it is redrawn together with the setting.
    connect(cbStartup, &QCheckBox::toggled, this, [this, &s](bool on) {
        s.cbStartup = on;
        ShowStartupFolder();
    });
    connect(cbCallerID, &QCheckBox::toggled, this, [&s](bool on) { s.cbCallerID = on; });
    connect(cbNotices, &QCheckBox::toggled, this, [&s](bool on) { s.cbNotices = on; });
    connect(seTimeOut, &QSpinBox::valueChanged, this, [&s](int v) { s.seTimeOut.SetValue(v); });
    connect(cbVsm, &QComboBox::currentIndexChanged, this, [&s](int i) { s.cbVsm.SetItemIndex(i); });
    connect(cbBaudrate, &QComboBox::currentIndexChanged, this, [&s](int i) { s.cbBaudrate.SetItemIndex(i); });
    connect(cbFlowCntr, &QComboBox::currentIndexChanged, this, [&s](int i) { s.cbFlowCntr.SetItemIndex(i); });
    connect(SpkVolTr, &QSlider::valueChanged, this, [&s](int v) { s.SpkVolTr.SetValue(v); });
    connect(RecGainTr, &QSlider::valueChanged, this, [&s](int v) { s.RecGainTr.SetValue(v); });
    connect(cbExtPlayer, &QCheckBox::toggled, this, [&s](bool on) { s.cbExtPlayer = on; });
    connect(edExtPlayer, &QLineEdit::textChanged, this, [&s](const QString& text) { s.edExtPlayer = text; });
    connect(cbPlay, &QCheckBox::toggled, this, [&s](bool on) { s.cbPlay = on; });
    connect(cbRecord, &QCheckBox::toggled, this, [&s](bool on) { s.cbRecord = on; });
    connect(cbxPoints, &QComboBox::currentIndexChanged, this, [&s](int i) { s.cbxPoints.SetItemIndex(i); });
    connect(cbAutoMode, &QCheckBox::toggled, this, [&s](bool on) { s.cbAutoMode = on; });
    connect(seDiscTime, &QSpinBox::valueChanged, this, [&s](int v) { s.seDiscTime.SetValue(v); });
    connect(cbRejectCall, &QCheckBox::toggled, this, [&s](bool on) { s.cbRejectCall = on; });
    connect(seRejectRings, &QSpinBox::valueChanged, this, [&s](int v) { s.seRejectRings.SetValue(v); });
}

void TSettingsDialog::ShowSettings()
{
    const TfmSettings& s = settings_;
    lbFormat->setText(s.lbFormat);
    lbFonts->setText(s.lbFonts);
    Show(cbStartup, s.cbStartup);
    ShowStartupFolder();
    Show(cbCallerID, s.cbCallerID);
    Show(cbNotices, s.cbNotices);
    ShowModemLabels();
    Show(seTimeOut, s.seTimeOut);
    Show(cbVsm, s.cbVsm);
    Show(cbBaudrate, s.cbBaudrate);
    Show(cbFlowCntr, s.cbFlowCntr);
    Show(SpkVolTr, s.SpkVolTr);
    Show(RecGainTr, s.RecGainTr);
    Show(cbExtPlayer, s.cbExtPlayer);
    {
        const QSignalBlocker quiet(edExtPlayer);
        edExtPlayer->setText(s.edExtPlayer);
    }
    Show(cbPlay, s.cbPlay);
    Show(cbRecord, s.cbRecord);
    Show(cbxPoints, s.cbxPoints);
    Paint(Shape3, ColorFromNumber(s.Shape3));
    Paint(Shape4, ColorFromNumber(s.Shape4));
    Show(cbAutoMode, s.cbAutoMode);
    Show(seDiscTime, s.seDiscTime);
    Show(cbRejectCall, s.cbRejectCall);
    Show(seRejectRings, s.seRejectRings);
    edWavdir->setText(s.edWavdir);
    tsRetention->ShowSettings();
}

void TSettingsDialog::ShowStartupFolder()
{
    // The folder that will start at log-on once OK is pressed: this one, or
    // the one another program folder registered.
    const std::optional<QString> registered = settings_.apStartUp.StartedFolder();
    QString folder;
    // When the box is checked, this program's folder is shown. When it is unchecked, another
    // registered folder is shown only if it is not this one, because OK then unregisters this
    // folder.
    if (settings_.cbStartup) folder = AppDir;
    else if (registered && QDir::cleanPath(*registered) != QDir::cleanPath(AppDir)) folder = *registered;
    lbStartupFolder->setVisible(!folder.isEmpty());
    lbStartupFolder->setToolTip(folder);
    const QFontMetrics fm = lbStartupFolder->fontMetrics();
    // Elided in the middle to about 50 average character widths; the tooltip keeps the full path.
    lbStartupFolder->setText(fm.elidedText(QStringLiteral("Starts at log-on: ") + folder, Qt::ElideMiddle,
                                           fm.averageCharWidth() * 50));
}

void TSettingsDialog::ShowModemLabels()
{
    Label1->setText(settings_.Label1);
    Label2->setText(settings_.Label2);
}

int TSettingsDialog::Execute()
{
    FormShow();
    return Prompts().ExecDialog(*this);
}

void TSettingsDialog::FormShow()
{
    TfmSettings& s = settings_;
    // A copy of the settings in use starts from what is stored, not from
    // what it was left at by the last time the dialog showed.
    if (fmSettings && &s != fmSettings) s.LoadSettings();
    // A modem search in an earlier showing may have disabled Cancel, so each showing starts with
    // it enabled.
    BtnCancel->setEnabled(true);
    FontChanged = false;
    chosenFormat_.reset();
    // Each showing opens on the General page.
    PageControl1->setCurrentWidget(tsGeneral);
    BtnOk->setFocus();
    // Without a modem section the labels say so and the coding list stays disabled, while baud
    // rate, flow control and timeout keep the settings' current values.
    const bool modemSection = IniFile->SectionExists(kModem);
    if (modemSection) {
        s.Label1 = IniFile->ReadString(kModem, modem::kModel, {});
        s.Label2 = QStringLiteral("Com ") + QString::number(IniFile->ReadInteger(kModem, modem::kPort, 0));
        s.cbBaudrate.SetItemIndex(IniFile->ReadInteger(kModem, modem::kBaudrate, 1));
        s.cbFlowCntr.SetItemIndex(IniFile->ReadInteger(kModem, modem::kFlowControl, 0));
        s.seTimeOut.SetValue(IniFile->ReadInteger(kParams, params::kTimeout, 2));
        FillCodingList();
    } else {
        s.Label1 = kNoModem;
        s.Label2 = QStringLiteral("Com ");
        cbVsm->setEnabled(false);
    }
    // The gains are re-read from the modem profile every time the dialog shows.
    ShowGain(s.SpkVolTr, modem::kSpeakerVol, modem::kVgtMin, modem::kVgtMax);
    ShowGain(s.RecGainTr, modem::kRecGain, modem::kVgrMin, modem::kVgrMax);
    s.cbExtPlayer = IniFile->ReadBool(kParams, params::kExtPlayer, false);
    s.lbFormat = FormatDescription(s.RecordConvert.FormatOut());
    s.lbFonts = IniFile->ReadString(kFonts, fonts::kFontName, {});
    s.cbStartup = IniFile->ReadBool(kParams, params::kStartUp, false);
    ReadCallerIdChoice();
    // When no folder is stored, the wav folder inside the program folder is used.
    const QString wavDir = IniFile->ReadString(kParams, params::kWavDir, AppDir + QStringLiteral("/wav/"));
    s.edWavdir = StorageFolderFrom(wavDir);
    // OK compares against this value to decide whether to offer moving the recordings.
    StorageAtShow = s.edWavdir;
    ShowSettings();
    // Called after ShowSettings because blocked signals did not run the click handlers that set
    // these enabled states.
    cbExtPlayerClick();
    EnableAutoRecordGroup();
    EnableGainSliders();
}

void TSettingsDialog::ReadCallerIdChoice()
{
    const QString forCallerId = IniFile->ReadString(kModem, modem::kForCallerId, QStringLiteral("none"));
    // Caller ID is offered only when the profile's for-caller-ID command is something other than
    // "none" in any letter case; the stored choice defaults to on.
    const bool callerId = forCallerId.toUpper() != QLatin1String("NONE");
    cbCallerID->setEnabled(callerId);
    settings_.cbCallerID = callerId && IniFile->ReadBool(kParams, params::kCallerId, true);
}

// The modem's own range, or V.253's span when the modem reported none that
// can be used.
static TGainRange SliderRange(const QString& minKey, const QString& maxKey)
{
    // Reads the modem's stored minimum and maximum, defaulting to 0 and 255; when UsableGainRange
    // rejects that pair, the full range 0 to 255 is used instead.
    return UsableGainRange(IniFile->ReadInteger(kModem, minKey, 0), IniFile->ReadInteger(kModem, maxKey, 255))
        .value_or(TGainRange{0, 255});
}

void TSettingsDialog::ShowGain(TRangeValue& value, const QString& key, const QString& minKey, const QString& maxKey)
{
    const auto [min, max] = SliderRange(minKey, maxKey);
    value.SetRange(min, max);
    const QString stored = IniFile->ReadString(kModem, key, QStringLiteral("128"));
    const TGainSetting gain = ParseGainSetting(stored);
    // A gain marked None leaves the slider's value as it was, and OK then writes nothing for it.
    if (gain.None) return;
    if (gain.Position) {
        // The value after SetValue is compared with the stored position; if they differ, the
        // stored position lay outside min and max, and the log gives both.
        value.SetValue(*gain.Position);
        if (value.Value() != *gain.Position)
            Log(QStringLiteral("Modem/%1 \"%2\" is outside the modem's range %3-%4: the slider is set to %5")
                    .arg(key, stored)
                    .arg(min)
                    .arg(max)
                    .arg(value.Value()));
        return;
    }
    // A value edited by hand must not keep the user out of the settings.
    value.SetValue((min + max) / 2);
    Log(QStringLiteral("Modem/%1 \"%2\" is not a number: the slider is set to its middle").arg(key, stored));
}

void TSettingsDialog::FillCodingList()
{
    rows_.clear();
    QStringList lines;
    const QString table = AppFile(QStringLiteral("Compressions.d"));
    if (QFile::exists(table) && VoiceFeatures) {
        rows_ = ReadCompressionRecords(table);
        for (const TCompressionRec& rec : rows_) lines << CodingLine(rec);
    }
    settings_.cbVsm.SetItems(lines);
    // The stored index is applied after the items are set, so it refers to the new rows.
    settings_.cbVsm.SetItemIndex(IniFile->ReadInteger(kParams, params::kCompression, 0));
    Show(cbVsm, settings_.cbVsm);
    // Usable only with at least one coding row and a modem section.
    cbVsm->setEnabled(!rows_.empty() && IniFile->SectionExists(kModem));
}

void TSettingsDialog::EnableGainSliders()
{
    SpkVolTr->setEnabled(VoiceFeatures);
    RecGainTr->setEnabled(VoiceFeatures);
}

void TSettingsDialog::EnableAutoRecordGroup()
{
    cbAutoMode->setEnabled(VoiceFeatures);
    gbConditions->setEnabled(VoiceFeatures);
    if (!VoiceFeatures) return;
    const bool on = cbAutoMode->isChecked();
    seDiscTime->setEnabled(on);
    cbRejectCall->setEnabled(on);
    seRejectRings->setEnabled(on);
}

void TSettingsDialog::tsParametersShow()
{
    SetGainRange(SpkVolTr, settings_.SpkVolTr, modem::kVgtMin, modem::kVgtMax);
    SetGainRange(RecGainTr, settings_.RecGainTr, modem::kVgrMin, modem::kVgrMax);
}

void TSettingsDialog::SetGainRange(QSlider* slider, TRangeValue& value, const QString& minKey, const QString& maxKey)
{
    const auto [min, max] = SliderRange(minKey, maxKey);
    value.SetRange(min, max);
    Show(slider, value);
    // The marks are chosen by the number of positions: a range of 0 to 255 gives 256.
    if (const auto marks = SliderMarksFor(value.Max() - value.Min() + 1)) {
        slider->setProperty("labelInterval", marks->LabelInterval);
        slider->setTickInterval(marks->TickFrequency);
    }
}

void TSettingsDialog::BtnOkClick()
{
    TfmSettings& s = settings_;
    // Every recording goes there: a folder that cannot take them is refused
    // before anything is written.
    const QString problem = PrepareStorageFolder(s.edWavdir);
    if (!problem.isEmpty()) {
        Prompts().ShowError(problem + QStringLiteral("\nChoose another storage folder on the \"Storage\" page."));
        PageControl1->setCurrentWidget(tsStorage);
        return;
    }
    if (IniFile->SectionExists(kModem)) {
        // A command the modem refused stays refused, whatever the slider shows.
        const auto writeGain = [](const QString& key, const QString& command, const TRangeValue& value) {
            // Written only when the stored entry is not None; for example "at+vgt=" with a slider
            // at 140 stores "at+vgt=140".
            if (!ParseGainSetting(IniFile->ReadString(kModem, key, {})).None)
                IniFile->WriteString(kModem, key, command + QString::number(value.Value()));
        };
        writeGain(modem::kSpeakerVol, QStringLiteral("at+vgt="), s.SpkVolTr);
        writeGain(modem::kRecGain, QStringLiteral("at+vgr="), s.RecGainTr);
        const int row = s.cbVsm.ItemIndex();
        // Only a row inside the table read by FillCodingList is checked; an index of -1, or an
        // empty table, skips every coding step.
        if (row >= 0 && row < static_cast<int>(rows_.size())) {
            // A coding no codec format records would leave every later call
            // unrecorded: refused before anything is written, so Cancel
            // keeps the profile in use.
            if (const QString refusal = CodingRefusal(row); !refusal.isEmpty()) {
                Prompts().ShowError(refusal);
                PageControl1->setCurrentWidget(tsModem);
                return;
            }
            const TCompressionRec& coding = rows_[static_cast<std::size_t>(row)];
            IniFile->WriteString(kModem, modem::kVoiceCompression, coding.VsmCommand.Text());
            IniFile->WriteInteger(kParams, params::kCompression, row);
            // If no codec format matches, the modem's compression section is erased and OK returns
            // with the dialog still open; the coding and index written just above stay in the
            // profile.
            if (!MatchCodecFormat()) {
                // The user picks another coding.
                Prompts().ShowError(kNoCodecFormatMessage);
                if (IniFile->SectionExists(kModemCompression)) IniFile->EraseSection(kModemCompression);
                return;
            }
        }
        // The serial line is saved only when there is a modem section.
        s.SaveSerialLine();
    }
    // A format picked with Select is committed only here, when OK is pressed.
    if (chosenFormat_) {
        s.RecordConvert.SetFormatOut(*chosenFormat_);
        s.SaveRecordingFormat();
        chosenFormat_.reset();
    }
    // A modem without caller ID greys the choice out: the user's choice stays.
    if (!cbCallerID->isEnabled()) s.cbCallerID = IniFile->ReadBool(kParams, params::kCallerId, true);
    const bool registered =
        s.cbStartup ? s.apStartUp.Start(QStringLiteral("STARTUP"), AppDir) : s.apStartUp.Stop(AppDir);
    if (!registered) Prompts().ShowError(QStringLiteral("Unable to write to %1").arg(TStartUpEntry::EntryPath()));
    s.SaveSettings(FontChanged);
    // Offered only when there is a catalogue. StorageAtShow then takes the new folder, so a later
    // OK does not offer the same move again.
    if (::qvr::Catalogue) OfferToMoveRecordings(*::qvr::Catalogue, StorageAtShow, s.edWavdir);
    StorageAtShow = s.edWavdir;
    accept();
}

QString TSettingsDialog::CodingRefusal(int row) const
{
    // A coding counts as recordable when FindCodecFormat matches it against this IMA ADPCM format
    // file in the program folder.
    const QString imaFormat = FindDataFile(AppDir, QStringLiteral("IMA_ADPCM_1.cpn"));
    if (FindCodecFormat(rows_[static_cast<std::size_t>(row)], imaFormat)) return {};
    QStringList recordable;
    for (const TCompressionRec& rec : rows_) {
        if (FindCodecFormat(rec, imaFormat)) recordable << CodingLine(rec);
    }
    const QString advice =
        recordable.isEmpty()
            ? QStringLiteral("None of this modem's codings can be recorded: Cancel keeps the settings in use, "
                             "or \"Find modems\" sets up another modem.")
            : QStringLiteral("Codings that can be recorded: %1.").arg(recordable.join(QStringLiteral(", ")));
    return QString::fromLatin1(kNoCodecFormatMessage) + QLatin1Char('\n') + advice;
}

void TSettingsDialog::BtnCancelClick()
{
    chosenFormat_.reset();
    // Reloading discards every write-through edit made since the dialog showed, and ShowSettings
    // then shows the stored values again.
    settings_.LoadSettings();
    ShowSettings();
    QDialog::reject();
}

// Escape and closing the window both go through reject, so they cancel exactly as the button does.
void TSettingsDialog::reject()
{
    BtnCancelClick();
}

void TSettingsDialog::BtnChooseClick()
{
    const TConverterFormats& formats = settings_.RecordConvert;
    // Starts from a format already chosen during this showing, or else from the format in use.
    TdeWaveFormat chosen = chosenFormat_ ? *chosenFormat_ : formats.FormatOut();
    if (!chosen.ChooseFormat(QStringLiteral("Choose file compression format"))) return;
    // Opening a converter from the recordings' input format tells whether
    // the codec layer can record into the chosen one.
    TdeAudioConvertor convert;
    convert.SetFormatIn(formats.FormatIn());
    convert.SetFormatOut(chosen);
    try {
        convert.Open();
        convert.Close();
    } catch (const std::exception&) {
        // Recordings keep the format they had, which the page still names.
        Prompts().ShowError(QStringLiteral("Error was created. Choose a different compression."));
        return;
    }
    // Recordings take it from OK on; Cancel keeps the one in use.
    chosenFormat_ = chosen;
    lbFormat->setText(FormatDescription(chosen));
}

void TSettingsDialog::FontsBtnClick()
{
    const std::optional<QFont> font = Prompts().ChooseFont(settings_.Font);
    if (!font) return;
    // FontChanged tells SaveSettings that the font has to be stored.
    FontChanged = true;
    settings_.Font = *font;
    settings_.lbFonts = font->family();
    lbFonts->setText(settings_.lbFonts);
    // The desktop's font chooser has no colour: the text colour is asked next.
    if (const std::optional<QColor> color = Prompts().ChooseColor(ColorFromNumber(settings_.FontColor)))
        settings_.FontColor = NumberFromColor(*color);
}

// When the chooser is cancelled the number stays unchanged.
void TSettingsDialog::ChooseShapeColor(int& number)
{
    if (const std::optional<QColor> color = Prompts().ChooseColor(ColorFromNumber(number)))
        number = NumberFromColor(*color);
}

void TSettingsDialog::BtnBackColorClick()
{
    ChooseShapeColor(settings_.Shape3);
    Paint(Shape3, ColorFromNumber(settings_.Shape3));
}

void TSettingsDialog::BtnTraceColorClick()
{
    ChooseShapeColor(settings_.Shape4);
    Paint(Shape4, ColorFromNumber(settings_.Shape4));
}

void TSettingsDialog::cbExtPlayerClick()
{
    edExtPlayer->setEnabled(cbExtPlayer->isChecked());
    Button2->setEnabled(cbExtPlayer->isChecked());
}

void TSettingsDialog::Button2Click()
{
    const QFileInfo current(settings_.edExtPlayer);
    // The chooser starts in the current player's folder when its path is absolute, and in /usr/bin
    // otherwise.
    const QString start = current.isAbsolute() ? current.absolutePath() : QStringLiteral("/usr/bin");
    const std::optional<QString> program = Prompts().OpenFileName(QStringLiteral("Open"), start, {});
    if (!program) return;
    edExtPlayer->setText(*program);
    // The player path is saved right away rather than on OK.
    settings_.SavePlayer();
    // The working directory is set back to the program folder after the file chooser.
    QDir::setCurrent(AppDir);
}

void TSettingsDialog::btnFindModemsClick()
{
    TfmSettings& s = settings_;
    // With a port lender, the lender decides what happens to the port; without one, an open port
    // is closed directly and nothing here reopens it.
    if (PortLender) {
        // The search closes the modem's port: a call is never cut off by
        // it, and the user hears of one it would miss.
        if (PortLender->CallBeingRecorded()) {
            Prompts().ShowMessage(QStringLiteral("A call is being recorded\nFind modems closes the modem's port: "
                                                 "try again once the call has ended."));
            return;
        }
        if (PortLender->CallRinging() &&
            !Prompts().Confirm(QStringLiteral("A call is ringing\nWhile modems are looked for, the modem's port is "
                                              "closed and this call is not recorded. Look for modems now?")))
            return;
        PortLender->LendPort();
    } else if (modem_.PortOpen) {
        modem_.ClosePort();
    }
    // The guard runs on every return below, including the no-modem path and a wizard that replaced
    // nothing.
    const auto takeBack = qScopeGuard([this] {
        if (PortLender) PortLender->TakePortBack();
    });
    int found = 0;
    // Without a wizard, found stays 0 and the no-modem message is shown.
    if (wizard_) {
        wizard_->FindModems();
        found = wizard_->FoundCount();
    }
    if (found <= 0) {
        // A search that finds nothing changes nothing, and Cancel stays.
        QString message = wizard_ ? wizard_->NoModemMessage() : QStringLiteral("        No modem detected        ");
        // Port 0 means there is no stored profile; any other port is named as kept.
        if (const int port = IniFile->ReadInteger(kModem, modem::kPort, 0); port != 0)
            message += QStringLiteral("\nThe modem profile of COM%1 is kept.").arg(port);
        Prompts().ShowMessage(message);
        return;
    }
    wizard_->Execute();
    // A wizard closed without replacing the profile leaves the dialog unchanged.
    if (!wizard_->Replaced()) return;
    // The search has rewritten the modem profile: only OK remains.
    BtnCancel->setEnabled(false);
    s.Label1 = IniFile->ReadString(kModem, modem::kModel, {});
    s.Label2 = QStringLiteral("Com ") + QString::number(IniFile->ReadInteger(kModem, modem::kPort, 1));
    ShowModemLabels();
    // The coding list is rebuilt from the new modem's profile.
    FillCodingList();
    // The new modem's gains and caller ID, with the user's caller-ID choice.
    ShowGain(s.SpkVolTr, modem::kSpeakerVol, modem::kVgtMin, modem::kVgtMax);
    ShowGain(s.RecGainTr, modem::kRecGain, modem::kVgrMin, modem::kVgrMax);
    ReadCallerIdChoice();
    ShowSettings();
    EnableAutoRecordGroup();
    EnableGainSliders();
}

void TSettingsDialog::sbWavDirClick()
{
    if (!fmSelectFolder) return;
    const QString dir = fmSelectFolder->Execute(QDir::cleanPath(settings_.edWavdir));
    if (dir.isEmpty()) return;
    // The chosen folder goes through StorageFolderFrom, the same way FormShow treats the stored
    // one.
    settings_.edWavdir = StorageFolderFrom(dir);
    edWavdir->setText(settings_.edWavdir);
    tsStorageShow();
}

void TSettingsDialog::tsStorageShow()
{
    const TVolumeUsage volume = VolumeOf(settings_.edWavdir);
    Label18->setText(QStringLiteral("Disk ") + volume.MountPoint);
    // When UsedPercent gives no value, the meter keeps the value it had.
    if (const auto used = UsedPercent(volume.Total, volume.Free)) OvcMeter1->setValue(*used);
}

}  // namespace qvr
