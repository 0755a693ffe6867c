#include "settings/SettingsStore.h"

#include "profile/ProgramState.h"
#include "platform/ColorNumber.h"
#include "settings/config/IniFile.h"
#include "settings/config/IniSections.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>

namespace qvr {

TfmSettings* fmSettings = nullptr;

namespace {

const QString kMonitor = QStringLiteral("Monitor");
const QString kFonts = QStringLiteral("Fonts");
const QString kFileCompression = QStringLiteral("File compression");

// A check box: loaded when the key exists, else the default is written.
bool SeedBool(const QString& section, const QString& key, bool def)
{
    if (IniFile->ValueExists(section, key)) return IniFile->ReadBool(section, key, def);
    IniFile->WriteBool(section, key, def);
    return def;
}

int SeedInteger(const QString& section, const QString& key, int def)
{
    if (IniFile->ValueExists(section, key)) return IniFile->ReadInteger(section, key, def);
    IniFile->WriteInteger(section, key, def);
    return def;
}

QString SeedString(const QString& section, const QString& key, const QString& def)
{
    if (IniFile->ValueExists(section, key)) return IniFile->ReadString(section, key, def);
    IniFile->WriteString(section, key, def);
    return def;
}

}  // namespace

QString StorageDir()
{
    if (fmSettings) return fmSettings->edWavdir;
    // Before the settings exist (the catalogue opens first): as they will load it.
    if (IniFile) return StorageFolderFrom(IniFile->ReadString(kIniParams, QStringLiteral("wavDir"), QString()));
    return QString();
}

QString StorageFolderFrom(const QString& stored)
{
    // Every user appends a file name to it: an empty folder would put the
    // recordings at the root, and a missing separator would glue names on.
    QString dir = stored.isEmpty() ? AppDir + QStringLiteral("/wav/") : stored;
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

TfmSettings::TfmSettings(QObject* parent) : QObject(parent)
{
    RecordConvert.SetFormatIn(DefaultBlock());
    RecordConvert.SetFormatOut(ImaAdpcmBlock());
    defFormat.SetFormatIn(DefaultBlock());
    defFormat.SetFormatOut(PlaybackPcmBlock());
    setObjectName(QStringLiteral("fmSettings"));
    LoadSettings();
}

TfmSettings::~TfmSettings()
{
    if (fmSettings == this) fmSettings = nullptr;
}

void TfmSettings::LoadSettings()
{
    LoadMonitor();
    LoadAutoRecord();
    // Written as false when missing, but the check box keeps its state.
    if (IniFile->ValueExists(kIniParams, QStringLiteral("StartUp")))
        cbStartup = IniFile->ReadBool(kIniParams, QStringLiteral("StartUp"), false);
    else
        IniFile->WriteBool(kIniParams, QStringLiteral("StartUp"), false);
    LoadCallerId();
    LoadFont();
    LoadModemLists();
    LoadStorage();
    LoadFileCompression();
    WebAddress = SeedString(kIniParams, QStringLiteral("WebAddress"), QStringLiteral("https://www.varnel.example.com/"));
    SupportAddress =
        SeedString(kIniParams, QStringLiteral("SupportAddress"), QStringLiteral("support@varnel.example.com"));
}

void TfmSettings::LoadMonitor()
{
    cbPlay = SeedBool(kMonitor, QStringLiteral("PlayTrace"), true);
    cbRecord = SeedBool(kMonitor, QStringLiteral("RecordTrace"), true);
    cbxPoints.SetItemIndex(SeedInteger(kMonitor, QStringLiteral("Points"), 3));
    Shape3 = SeedInteger(kMonitor, QStringLiteral("BackColor"), 0);
    Shape4 = SeedInteger(kMonitor, QStringLiteral("TraceColor"), 65280);
}

void TfmSettings::LoadAutoRecord()
{
    // The five keys go together: all read when "AutoRecord" exists, all
    // written when it does not.
    if (IniFile->ValueExists(kIniParams, QStringLiteral("AutoRecord"))) {
        cbAutoMode = IniFile->ReadBool(kIniParams, QStringLiteral("AutoRecord"), true);
        seDiscTime.SetValue(IniFile->ReadInteger(kIniParams, QStringLiteral("DiscTime"), 10));
        cbRejectCall = IniFile->ReadBool(kIniParams, QStringLiteral("RejectCall"), true);
        seRejectRings.SetValue(IniFile->ReadInteger(kIniParams, QStringLiteral("RejectRings"), 6));
        seTimeOut.SetValue(IniFile->ReadInteger(kIniParams, QStringLiteral("Timeout"), 4));
        return;
    }
    cbAutoMode = true;
    seDiscTime.SetValue(10);
    cbRejectCall = true;
    seRejectRings.SetValue(6);
    IniFile->WriteBool(kIniParams, QStringLiteral("AutoRecord"), cbAutoMode);
    IniFile->WriteInteger(kIniParams, QStringLiteral("DiscTime"), seDiscTime.Value());
    IniFile->WriteBool(kIniParams, QStringLiteral("RejectCall"), cbRejectCall);
    IniFile->WriteInteger(kIniParams, QStringLiteral("RejectRings"), seRejectRings.Value());
    IniFile->WriteInteger(kIniParams, QStringLiteral("Timeout"), seTimeOut.Value());
}

void TfmSettings::LoadCallerId()
{
    const QString key = QStringLiteral("CallerID");
    const QString forCallerId = IniFile->ReadString(kIniModem, QStringLiteral("ForCallerId"), QStringLiteral("none"));
    const bool supported = forCallerId.toUpper() != QLatin1String("NONE");
    if (IniFile->ValueExists(kIniParams, key)) {
        cbCallerID = IniFile->ReadBool(kIniParams, key, supported);
    } else {
        cbCallerID = IniFile->ValueExists(kIniModem, QStringLiteral("ForCallerId")) ? supported : true;
        IniFile->WriteBool(kIniParams, key, cbCallerID);
    }
}

void TfmSettings::LoadFont()
{
    // The seeded font is the dialog's own: the desktop's font at 8 points,
    // in the window-text colour.
    Font.setFamily(SeedString(kFonts, QStringLiteral("FontName"), QGuiApplication::font().family()));
    Font.setPointSize(std::max(1, SeedInteger(kFonts, QStringLiteral("FontSize"), 8)));
    FontColor = SeedInteger(kFonts, QStringLiteral("FontColor"), kWindowTextColor);
    lbFonts = Font.family();
}

void TfmSettings::LoadModemLists()
{
    // Never seeded (discovery erases them), but a missing key still means
    // the design choice: Cancel must not leave an unconfirmed speed in use.
    cbBaudrate.SetItemIndex(IniFile->ReadInteger(kIniModem, QStringLiteral("baudrate"), 1));
    cbFlowCntr.SetItemIndex(IniFile->ReadInteger(kIniModem, QStringLiteral("FlowControl"), 0));
}

void TfmSettings::LoadStorage()
{
    edWavdir = StorageFolderFrom(SeedString(kIniParams, QStringLiteral("wavDir"), AppDir + QStringLiteral("/wav/")));
}

void TfmSettings::LoadFileCompression()
{
    const QString bin = QStringLiteral("Bin");
    if (!IniFile->ValueExists(kFileCompression, bin)) {
        // First start: an older format file beside the program gives the
        // default, once; otherwise it is the playback PCM.
        const QString oldFile = AppFile(QStringLiteral("FileCompression.cpn"));
        if (QFile::exists(oldFile)) {
            defFormat.FormatOut().LoadFromFile(oldFile);
            QFile::remove(oldFile);
        }
        IniFile->WriteString(kFileCompression, QStringLiteral("Desc"), defFormat.FormatOut().Description());
        IniFile->WriteBinaryStream(kFileCompression, bin, defFormat.FormatOut().ToBytes());
    }
    QByteArray block;
    IniFile->ReadBinaryStream(kFileCompression, bin, block);
    RecordConvert.FormatOut().LoadFromBytes(block);
    lbFormat = RecordConvert.FormatOut().Description();
}

}  // namespace qvr
