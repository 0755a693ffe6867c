#pragma once
// Every section and key name of qvr.ini, spelled once. The file matches
// names without regard to case but keeps the spelling of a section's first
// write, and a key spelled differently by a reader and a writer is two
// settings: every reader and writer takes its names from here.

#include <QLatin1String>

namespace qvr::ini {

// Sections.
inline constexpr QLatin1String kModem{"Modem"};    // the modem profile and the serial line
inline constexpr QLatin1String kParams{"Params"};  // the user's settings and the window's placement
inline constexpr QLatin1String kFonts{"Fonts"};    // the grid's and the tree's font
inline constexpr QLatin1String kMonitor{"Monitor"};  // the level display
inline constexpr QLatin1String kGeneral{"General"};
inline constexpr QLatin1String kFileCompression{"File compression"};    // the recording file format
inline constexpr QLatin1String kModemCompression{"Modem compression"};  // the modem's voice format
// Compressions.d written out for a person reading the file: one key a row,
// the row number in decimal from "0".
inline constexpr QLatin1String kModemCompressions{"Modem compressions"};
// "COMn" = the device path of port n, where the default mapping does not fit.
inline constexpr QLatin1String kPorts{"Ports"};
// The phone book's settings (Contacts.d holds the contacts themselves).
inline constexpr QLatin1String kPhoneBook{"Phone book"};

// Keys of kModem: the profile the wizard writes (a refused command is
// stored as "none"), the gain ranges, and the serial line's choices.
namespace modem {
inline constexpr QLatin1String kPort{"port"};
inline constexpr QLatin1String kBaudrate{"baudrate"};        // index into the speed list
inline constexpr QLatin1String kFlowControl{"FlowControl"};  // index into the flow-control list
inline constexpr QLatin1String kModel{"Model"};
inline constexpr QLatin1String kManufacturer{"Manufacturer"};
inline constexpr QLatin1String kDriverDate{"DriverDate"};
inline constexpr QLatin1String kDeviceDesc{"DeviceDesc"};
inline constexpr QLatin1String kReset{"Reset"};
inline constexpr QLatin1String kAnswer{"answer"};
inline constexpr QLatin1String kMonitor{"monitor"};
inline constexpr QLatin1String kVoiceMode{"VoiceMode"};
inline constexpr QLatin1String kInitVoice{"InitVoice"};
inline constexpr QLatin1String kDisCallerId{"DisCallerId"};
inline constexpr QLatin1String kForCallerId{"ForCallerId"};
inline constexpr QLatin1String kUnfCallerId{"UnfCallerId"};
inline constexpr QLatin1String kDistinctive{"Distinctive"};
inline constexpr QLatin1String kSpeakerVol{"SpeakerVol"};
inline constexpr QLatin1String kRecGain{"RecGain"};
inline constexpr QLatin1String kVgtMin{"vgtMin"};
inline constexpr QLatin1String kVgtMax{"vgtMax"};
inline constexpr QLatin1String kVgrMin{"vgrMin"};
inline constexpr QLatin1String kVgrMax{"vgrMax"};
inline constexpr QLatin1String kLineSelT{"LineSel_T"};
inline constexpr QLatin1String kLineSelTRes{"LineSel_T#"};  // the reply expected to LineSel_T
inline constexpr QLatin1String kBeepTone{"BeepTone"};
inline constexpr QLatin1String kSilenceTimer{"SilenceTimer"};
inline constexpr QLatin1String kToneGeneration{"ToneGeneration"};
inline constexpr QLatin1String kVoiceProcess{"VoiceProcess"};
inline constexpr QLatin1String kVoiceTrx{"VoiceTrx"};
inline constexpr QLatin1String kVoiceRec{"VoiceRec"};
inline constexpr QLatin1String kVoiceCompression{"VoiceCompression"};
inline constexpr QLatin1String kSamplingFreq{"SamplingFreq"};  // 0 when no coding was recognised
// Whether the modem's 8-bit and 16-bit linear codings whose names leave it
// open send two's complement (1) or offset binary (0), as calls showed it.
inline constexpr QLatin1String kLinearSigned8{"LinearSigned8"};
inline constexpr QLatin1String kLinearSigned16{"LinearSigned16"};
inline constexpr QLatin1String kSpeakerOn{"SpeakerOn"};
inline constexpr QLatin1String kSpeakerOff{"SpeakerOff"};
inline constexpr QLatin1String kMicGain{"MicGain"};
inline constexpr QLatin1String kSpeakerGain{"SpeakerGain"};
}  // namespace modem

// Keys of kParams.
namespace params {
inline constexpr QLatin1String kVoicefeatures{"Voicefeatures"};
inline constexpr QLatin1String kUseLine{"UseLine"};
inline constexpr QLatin1String kUseLineRes{"UseLineRes"};
inline constexpr QLatin1String kTimeout{"Timeout"};          // seconds to wait for a modem reply
inline constexpr QLatin1String kCompression{"Compression"};  // row of Compressions.d in use
inline constexpr QLatin1String kAutoRecord{"AutoRecord"};
inline constexpr QLatin1String kDiscTime{"DiscTime"};
inline constexpr QLatin1String kRejectCall{"RejectCall"};
inline constexpr QLatin1String kRejectRings{"RejectRings"};
inline constexpr QLatin1String kCallerId{"CallerID"};
inline constexpr QLatin1String kStartUp{"StartUp"};
inline constexpr QLatin1String kExtPlayer{"ExtPlayer"};
inline constexpr QLatin1String kPlayer{"Player"};
inline constexpr QLatin1String kWavDir{"wavDir"};  // relative to the program folder when inside it
// Earlier storage folders that still hold recordings, separated by "|"
// ("%" and "|" inside a folder name written as %25 and %7C).
inline constexpr QLatin1String kEarlierWavDirs{"EarlierWavDirs"};
inline constexpr QLatin1String kNoModemMsg{"NoModemMsg"};
// The start-up has said that the modem set up has no voice features.
inline constexpr QLatin1String kNoVoiceMsgShown{"NoVoiceMsgShown"};
inline constexpr QLatin1String kWebAddress{"WebAddress"};
inline constexpr QLatin1String kSupportAddress{"SupportAddress"};
// Calls and recordings told through the desktop's notification service;
// written only once the user has turned them on.
inline constexpr QLatin1String kDesktopNotices{"DesktopNotices"};
// The list's column widths.
inline constexpr QLatin1String kDate{"Date"};
inline constexpr QLatin1String kTime{"Time"};
inline constexpr QLatin1String kDuration{"Duration"};
// The main window's placement, the volume slider and the tree panel's width.
inline constexpr QLatin1String kMainTop{"MainTop"};
inline constexpr QLatin1String kMainLeft{"MainLeft"};
inline constexpr QLatin1String kMainWid{"MainWid"};
inline constexpr QLatin1String kMainHeight{"MainHeight"};
inline constexpr QLatin1String kVolume{"Volume"};
inline constexpr QLatin1String kSplitter{"Splitter"};
// Retention, each limit off until its box is checked: "Delete recordings
// older than N days" and "Keep the storage folder under N GB".
inline constexpr QLatin1String kDeleteOlder{"DeleteOlder"};
inline constexpr QLatin1String kDeleteOlderDays{"DeleteOlderDays"};
inline constexpr QLatin1String kKeepUnder{"KeepUnder"};
inline constexpr QLatin1String kKeepUnderGb{"KeepUnderGB"};
}  // namespace params

// Keys of kFonts.
namespace fonts {
inline constexpr QLatin1String kFontName{"FontName"};
inline constexpr QLatin1String kFontSize{"FontSize"};
inline constexpr QLatin1String kFontColor{"FontColor"};
}  // namespace fonts

// Keys of kMonitor.
namespace monitor {
inline constexpr QLatin1String kPlayTrace{"PlayTrace"};
inline constexpr QLatin1String kRecordTrace{"RecordTrace"};
inline constexpr QLatin1String kPoints{"Points"};
inline constexpr QLatin1String kBackColor{"BackColor"};
inline constexpr QLatin1String kTraceColor{"TraceColor"};
}  // namespace monitor

// Keys of kGeneral.
namespace general {
inline constexpr QLatin1String kRingTimeOut{"RingTimeOut"};  // milliseconds, learned from the first call
}  // namespace general

// Keys of the format sections kFileCompression and kModemCompression.
namespace format {
inline constexpr QLatin1String kDesc{"Desc"};  // the block's readable description
inline constexpr QLatin1String kBin{"Bin"};    // the 128-byte block in hexadecimal
}  // namespace format

// Keys of kPhoneBook.
namespace phonebook {
// The rule of a withheld number ("P", "O", "PRIVATE", "ANONYMOUS"):
// "always", "never", or empty for none.
inline constexpr QLatin1String kWithheldRule{"WithheldRule"};
}  // namespace phonebook

// Keys of kPorts: this prefix and the port number.
namespace ports {
inline constexpr QLatin1String kComPrefix{"COM"};
}  // namespace ports

}  // namespace qvr::ini
