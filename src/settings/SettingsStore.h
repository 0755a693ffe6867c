#pragma once
// The live settings: loaded from qvr.ini at start-up (missing keys are
// written with their defaults), then read by every part of the program at
// the moment it needs a value. The settings dialog edits them.

#include "platform/Autostart.h"
#include "settings/ConverterFormats.h"
#include "settings/LiveValues.h"

#include <QFont>
#include <QObject>
#include <QString>

#include <functional>

namespace qvr {

// The readable description of a format block ("File compression"/"Desc",
// lbFormat): the codec layer's (audio/WaveFormat.h FormatDescription).
using TDescribeFormat = std::function<QString(const TWaveFormatBlock&)>;

class TfmSettings : public QObject {
    Q_OBJECT
public:
    // Loads every setting (LoadSettings).
    explicit TfmSettings(TDescribeFormat describeFormat, QObject* parent = nullptr);
    ~TfmSettings() override;

    // Every setting from IniFile, seeding each missing key with its default.
    void LoadSettings();

    // The dialog's OK: the settings from the external player to the storage
    // folder back into IniFile, the font only when `fontChanged`.
    void SaveSettings(bool fontChanged);
    // Modem/"baudrate" and "FlowControl", written only with a modem profile.
    void SaveSerialLine();
    // Params/"Player", written as soon as the user picked a program.
    void SavePlayer();
    // "File compression": RecordConvert's output format, written at the
    // dialog's OK; lbFormat names it.
    void SaveRecordingFormat();

    // Page "General".
    QString lbFormat;  // description of the recording file format
    QString lbFonts;   // the font name
    bool cbStartup = false;   // "Run as a system service (load at start up)"
    bool cbCallerID = true;   // "Enable caller ID"
    bool cbNotices = false;   // "Show calls and recordings as desktop notifications"
    // Page "Modem".
    QString Label1;  // model name
    QString Label2;  // "Com " and the port number
    TRangeValue seTimeOut{1, 8, 4};  // "Time out (sec)"
    TListValue cbVsm{{}, -1};        // one line per row of Compressions.d
    TListValue cbBaudrate{{"57600", "115200", "128000", "256000"}, 1};
    TListValue cbFlowCntr{{"Hardware", "Software", "None"}, 0};
    // Page "Parameters".
    TRangeValue SpkVolTr{0, 255, 128};   // "  Modem speaker volume  "
    TRangeValue RecGainTr{0, 255, 128};  // "   Recording level   "
    // Page "Media player".
    bool cbExtPlayer = false;
    QString edExtPlayer;  // empty: the desktop's default application for WAV files
    // Page "Monitor".
    bool cbPlay = true;    // "Enable during play"
    bool cbRecord = true;  // "Enable during record"
    TListValue cbxPoints{{"1200", "1400", "1600", "1800", "2000", "2200", "2400", "2600", "2800", "3000"}, 3};
    int Shape3 = 0;      // background colour number
    int Shape4 = 65280;  // trace colour number
    // Page "Auto record".
    bool cbAutoMode = true;  // "Automatically record all incoming calls when i lift handset"
    TRangeValue seDiscTime{1, 30, 10};
    bool cbRejectCall = true;  // "Reject call recording after"
    TRangeValue seRejectRings{2, 20, 6};
    // Page "Storage": the storage folder, ending in "/".
    QString edWavdir;
    // Page "Retention": both off unless the user turns them on.
    bool cbDeleteOlder = false;
    TRangeValue seDeleteOlderDays{1, 36500, 365};
    bool cbKeepUnder = false;
    TRangeValue seKeepUnderGb{1, 100000, 50};
    // The maker's web site (under mailed recordings) and the address of
    // problem reports: Params/"WebAddress", "SupportAddress".
    QString WebAddress;
    QString SupportAddress;

    // The recording file format is RecordConvert's output format; its input
    // is always the default block (the recording converter is set up from
    // both). defFormat only holds the default file format, as its output:
    // the playback PCM unless a format file said otherwise on the first start.
    TConverterFormats RecordConvert;
    TConverterFormats defFormat;

    // The grid and tree font, and its colour number.
    QFont Font;
    int FontColor = 0;

    TStartUpEntry apStartUp;

private:
    void LoadMonitor();
    void LoadAutoRecord();
    void LoadCallerId();
    void LoadFont();
    void LoadModemLists();
    void LoadStorage();
    void LoadFileCompression();
    void LoadExternalPlayer();
    void LoadRetention();

    TDescribeFormat describeFormat_;
};

extern TfmSettings* fmSettings;

// The storage folder of the recordings, ending in "/".
QString StorageDir();

// The storage folder as qvr.ini or a chooser gives it, made fit for file
// names to be appended: AppDir's "wav" folder when empty, ending in "/".
QString StorageFolderFrom(const QString& stored);

}  // namespace qvr
