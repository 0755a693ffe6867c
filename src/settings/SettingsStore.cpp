#include "settings/SettingsStore.h"

#include "profile/ProgramState.h"
#include "platform/ColorNumber.h"
#include "settings/IniKeys.h"
#include "settings/StorageFolders.h"
#include "settings/config/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>

namespace qvr {

TfmSettings* fmSettings = nullptr;

namespace {

using namespace ini;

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
    if (IniFile) return StorageFolderFrom(IniFile->ReadString(kParams, params::kWavDir, QString()));
    return QString();
}

QString StorageFolderFrom(const QString& stored)
{
    // Every user appends a file name to it: an empty folder would put the
    // recordings at the root, and a missing separator would glue names on.
    QString dir = stored.isEmpty() ? QStringLiteral("wav/") : stored;
    // A folder inside the program folder is kept relative to it.
    if (QDir::isRelativePath(dir)) dir = QDir::cleanPath(AppDir + QLatin1Char('/') + dir);
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

TfmSettings::TfmSettings(TDescribeFormat describeFormat, QObject* parent)
    : QObject(parent), describeFormat_(std::move(describeFormat))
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
    if (IniFile->ValueExists(kParams, params::kStartUp))
        cbStartup = IniFile->ReadBool(kParams, params::kStartUp, false);
    else
        IniFile->WriteBool(kParams, params::kStartUp, false);
    LoadCallerId();
    LoadFont();
    LoadModemLists();
    LoadStorage();
    LoadFileCompression();
    LoadExternalPlayer();
    // Never seeded: a user who never turns notices on keeps the file as it was.
    cbNotices = IniFile->ReadBool(kParams, params::kDesktopNotices, false);
    LoadRetention();
    WebAddress = SeedString(kParams, params::kWebAddress, QStringLiteral("https://www.varnel.example.com/"));
    SupportAddress =
        SeedString(kParams, params::kSupportAddress, QStringLiteral("support@varnel.example.com"));
}

void TfmSettings::LoadMonitor()
{
    cbPlay = SeedBool(kMonitor, monitor::kPlayTrace, true);
    cbRecord = SeedBool(kMonitor, monitor::kRecordTrace, true);
    cbxPoints.SetItemIndex(SeedInteger(kMonitor, monitor::kPoints, 3));
    Shape3 = SeedInteger(kMonitor, monitor::kBackColor, 0);
    Shape4 = SeedInteger(kMonitor, monitor::kTraceColor, 65280);
}

void TfmSettings::LoadAutoRecord()
{
    // The five keys go together: all read when "AutoRecord" exists, all
    // written when it does not.
    if (IniFile->ValueExists(kParams, params::kAutoRecord)) {
        cbAutoMode = IniFile->ReadBool(kParams, params::kAutoRecord, true);
        seDiscTime.SetValue(IniFile->ReadInteger(kParams, params::kDiscTime, 10));
        cbRejectCall = IniFile->ReadBool(kParams, params::kRejectCall, true);
        seRejectRings.SetValue(IniFile->ReadInteger(kParams, params::kRejectRings, 6));
        seTimeOut.SetValue(IniFile->ReadInteger(kParams, params::kTimeout, 4));
        return;
    }
    cbAutoMode = true;
    seDiscTime.SetValue(10);
    cbRejectCall = true;
    seRejectRings.SetValue(6);
    IniFile->WriteBool(kParams, params::kAutoRecord, cbAutoMode);
    IniFile->WriteInteger(kParams, params::kDiscTime, seDiscTime.Value());
    IniFile->WriteBool(kParams, params::kRejectCall, cbRejectCall);
    IniFile->WriteInteger(kParams, params::kRejectRings, seRejectRings.Value());
    IniFile->WriteInteger(kParams, params::kTimeout, seTimeOut.Value());
}

void TfmSettings::LoadCallerId()
{
    const QString forCallerId = IniFile->ReadString(kModem, modem::kForCallerId, QStringLiteral("none"));
    const bool supported = forCallerId.toUpper() != QLatin1String("NONE");
    if (IniFile->ValueExists(kParams, params::kCallerId)) {
        cbCallerID = IniFile->ReadBool(kParams, params::kCallerId, supported);
    } else {
        cbCallerID = IniFile->ValueExists(kModem, modem::kForCallerId) ? supported : true;
        IniFile->WriteBool(kParams, params::kCallerId, cbCallerID);
    }
}

void TfmSettings::LoadFont()
{
    // The seeded font is the dialog's own: the desktop's font at 8 points,
    // in the window-text colour.
    Font.setFamily(SeedString(kFonts, fonts::kFontName, QGuiApplication::font().family()));
    Font.setPointSize(std::max(1, SeedInteger(kFonts, fonts::kFontSize, 8)));
    FontColor = SeedInteger(kFonts, fonts::kFontColor, kWindowTextColor);
    lbFonts = Font.family();
}

void TfmSettings::LoadModemLists()
{
    // Never seeded (discovery erases them), but a missing key still means
    // the design choice: Cancel must not leave an unconfirmed speed in use.
    cbBaudrate.SetItemIndex(IniFile->ReadInteger(kModem, modem::kBaudrate, 1));
    cbFlowCntr.SetItemIndex(IniFile->ReadInteger(kModem, modem::kFlowControl, 0));
}

void TfmSettings::LoadExternalPlayer()
{
    // Never seeded: only the dialog writes them.
    cbExtPlayer = IniFile->ReadBool(kParams, params::kExtPlayer, false);
    edExtPlayer = IniFile->ReadString(kParams, params::kPlayer, QString());
}

void TfmSettings::LoadStorage()
{
    const QString stored = SeedString(kParams, params::kWavDir, QStringLiteral("wav/"));
    edWavdir = StorageFolderFrom(stored);
    // Written absolute by older versions: a copy of the program folder
    // would go on using (and deleting in) the original's recordings.
    if (const QString relative = StoredStorageDir(edWavdir); relative != stored && QDir::isRelativePath(relative))
        IniFile->WriteString(kParams, params::kWavDir, relative);
}

void TfmSettings::LoadRetention()
{
    // Not seeded: a file without them is a file whose user never asked for them.
    cbDeleteOlder = IniFile->ReadBool(kParams, params::kDeleteOlder, false);
    seDeleteOlderDays.SetValue(IniFile->ReadInteger(kParams, params::kDeleteOlderDays, 365));
    cbKeepUnder = IniFile->ReadBool(kParams, params::kKeepUnder, false);
    seKeepUnderGb.SetValue(IniFile->ReadInteger(kParams, params::kKeepUnderGb, 50));
}

void TfmSettings::LoadFileCompression()
{
    if (!IniFile->ValueExists(kFileCompression, format::kBin)) {
        // First start: an older format file beside the program gives the
        // default, once; otherwise it is the playback PCM.
        const QString oldFile = AppFile(QStringLiteral("FileCompression.cpn"));
        if (QFile::exists(oldFile)) {
            defFormat.FormatOut().LoadFromFile(oldFile);
            QFile::remove(oldFile);
        }
        IniFile->WriteString(kFileCompression, format::kDesc, describeFormat_(defFormat.FormatOut()));
        IniFile->WriteBinaryStream(kFileCompression, format::kBin, defFormat.FormatOut().ToBytes());
    }
    QByteArray block;
    IniFile->ReadBinaryStream(kFileCompression, format::kBin, block);
    RecordConvert.FormatOut().LoadFromBytes(block);
    lbFormat = describeFormat_(RecordConvert.FormatOut());
}

void TfmSettings::SaveSettings(bool fontChanged)
{
    IniFile->WriteBool(kParams, params::kExtPlayer, cbExtPlayer);
    if (cbExtPlayer) SavePlayer();
    if (fontChanged) {
        IniFile->WriteString(kFonts, fonts::kFontName, Font.family());
        IniFile->WriteInteger(kFonts, fonts::kFontSize, QFontInfo(Font).pointSize());
        IniFile->WriteInteger(kFonts, fonts::kFontColor, FontColor);
    }
    IniFile->WriteInteger(kParams, params::kTimeout, seTimeOut.Value());
    IniFile->WriteBool(kMonitor, monitor::kPlayTrace, cbPlay);
    IniFile->WriteBool(kMonitor, monitor::kRecordTrace, cbRecord);
    IniFile->WriteInteger(kMonitor, monitor::kPoints, cbxPoints.ItemIndex());
    IniFile->WriteInteger(kMonitor, monitor::kBackColor, Shape3);
    IniFile->WriteInteger(kMonitor, monitor::kTraceColor, Shape4);
    IniFile->WriteBool(kParams, params::kAutoRecord, cbAutoMode);
    IniFile->WriteInteger(kParams, params::kDiscTime, seDiscTime.Value());
    IniFile->WriteBool(kParams, params::kRejectCall, cbRejectCall);
    IniFile->WriteInteger(kParams, params::kRejectRings, seRejectRings.Value());
    IniFile->WriteBool(kParams, params::kStartUp, cbStartup);
    IniFile->WriteBool(kParams, params::kCallerId, cbCallerID);
    if (cbNotices || IniFile->ValueExists(kParams, params::kDesktopNotices))
        IniFile->WriteBool(kParams, params::kDesktopNotices, cbNotices);
    // Written once the user has turned either on (or had them): a file never
    // given them stays as it was.
    if (cbDeleteOlder || cbKeepUnder || IniFile->ValueExists(kParams, params::kDeleteOlder)) {
        IniFile->WriteBool(kParams, params::kDeleteOlder, cbDeleteOlder);
        IniFile->WriteInteger(kParams, params::kDeleteOlderDays, seDeleteOlderDays.Value());
        IniFile->WriteBool(kParams, params::kKeepUnder, cbKeepUnder);
        IniFile->WriteInteger(kParams, params::kKeepUnderGb, seKeepUnderGb.Value());
    }
    // Rewritten only when it names another folder: the form it was read in stays.
    if (StorageFolderFrom(IniFile->ReadString(kParams, params::kWavDir, QString())) != edWavdir)
        IniFile->WriteString(kParams, params::kWavDir, StoredStorageDir(edWavdir));
}

void TfmSettings::SaveSerialLine()
{
    IniFile->WriteInteger(kModem, modem::kBaudrate, cbBaudrate.ItemIndex());
    IniFile->WriteInteger(kModem, modem::kFlowControl, cbFlowCntr.ItemIndex());
}

void TfmSettings::SavePlayer()
{
    IniFile->WriteString(kParams, params::kPlayer, edExtPlayer);
}

void TfmSettings::SaveRecordingFormat()
{
    lbFormat = describeFormat_(RecordConvert.FormatOut());
    IniFile->WriteString(kFileCompression, format::kDesc, lbFormat);
    IniFile->WriteBinaryStream(kFileCompression, format::kBin, RecordConvert.FormatOut().ToBytes());
}

}  // namespace qvr
