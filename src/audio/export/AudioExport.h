#pragma once
// Recordings saved in other audio formats for sharing: Opus, MP3, FLAC or
// 16-bit WAV, written by libsndfile from the recording decoded to 16-bit
// PCM by our own codec layer (so every coding we record can be exported).

#include <QString>

#include <stdexcept>
#include <vector>

namespace qvr {

// Exporting failed: the recording could not be read or decoded, the format
// cannot be written here, or the file could not be written.
class EExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TExportFormat { Opus, Mp3, Flac, Wav16 };

struct TExportFormatInfo {
    TExportFormat Format;
    QString Name;       // as the file dialog lists it: "Opus (*.opus)"
    QString Extension;  // without the dot
    bool Lossy = false;
    int DefaultKbps = 0;  // lossy formats: what speech needs
};

// The four, Opus first.
const std::vector<TExportFormatInfo>& ExportFormats();
const TExportFormatInfo& ExportFormatInfo(TExportFormat format);

// Whether this system's libsndfile writes `format` (it may be built without
// Opus or MP3).
bool CanWrite(TExportFormat format);

struct TExportChoice {
    TExportFormat Format = TExportFormat::Opus;
    int Kbps = 16;  // lossy formats only; 16 kbit/s mono is plain speech in Opus
};

// Writes `wavFile` (a recording in any coding the codec layer reads) as
// `outFile`. The file is written beside its place and renamed there only
// when complete: a failure leaves no half file and an older one untouched.
// Throws EExportError with the reason.
void ExportRecording(const QString& wavFile, const QString& outFile, const TExportChoice& choice);

// Where the export of `wavFile` goes in `folder`: its name with the
// format's extension.
QString ExportName(const QString& wavFile, const QString& folder, TExportFormat format);

// The sample rate the export writes for a recording of `rate` Hz: the
// recording's own where the format takes it, else the next it takes above.
int ExportRate(TExportFormat format, int rate);

}  // namespace qvr
