/*
 * Takes a byte copy of qvr.ini and Compressions.d around a modem set-up, and judges whether the
 * profile in qvr.ini can record. Take reads both files whole, notes whether each existed, and
 * keeps the port and RecordingObstacle's verdict. Restore writes the files back through QSaveFile,
 * or deletes one that was absent. It then makes IniFile reread the file and reloads the modem
 * parameters, the voice flag and the current coding.
 */
#include "setup/ProfileSnapshot.h"

#include "profile/ProgramState.h"
#include "settings/IniKeys.h"
#include "settings/StoredProfile.h"
#include "settings/config/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace qvr {

namespace {

const QString kCodingsFile = QStringLiteral("Compressions.d");

// Returns nullopt only when the file cannot be opened, so an empty file is told apart from a
// missing one.
std::optional<QByteArray> ReadWhole(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// A rewrite that reached the disk whole, or the old file kept.
void WriteWhole(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile f(fileName);
    // flush() before commit(): a full disk is only seen there.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush() || !f.commit())
        throw EIniFileError(QStringLiteral("Unable to write to %1").arg(fileName).toStdString());
}

}  // namespace

QString RecordingObstacle()
{
    using namespace ini;
    // Checks run in order and the first that fails is reported; a missing port key reads as 0,
    // while a missing voice flag counts as true.
    if (IniFile->ReadInteger(kModem, modem::kPort, 0) == 0) return QStringLiteral("no modem port is set up");
    if (!IniFile->ReadBool(kParams, params::kVoicefeatures, true)) return QStringLiteral("the modem has no voice features");
    const QString coding = IniFile->ReadString(kModem, modem::kVoiceCompression, {});
    // A coding ending in "none", in any case, counts as no coding.
    if (coding.isEmpty() || coding.endsWith(QLatin1String("none"), Qt::CaseInsensitive))
        return QStringLiteral("none of the modem's voice codings can be recorded");
    QByteArray format;
    IniFile->ReadBinaryStream(kModemCompression, format::kBin, format);
    if (format.isEmpty()) return QStringLiteral("no codec format plays the modem's voice coding");
    return {};
}

TProfileSnapshot TProfileSnapshot::Take()
{
    TProfileSnapshot s;
    const std::optional<QByteArray> ini = ReadWhole(IniFile->FileName());
    s.iniExisted_ = ini.has_value();
    s.ini_ = ini.value_or(QByteArray());
    s.codings_ = ReadWhole(AppFile(kCodingsFile));
    s.couldRecord_ = RecordingObstacle().isEmpty();
    s.port_ = IniFile->ReadInteger(ini::kModem, ini::modem::kPort, 0);
    return s;
}

void TProfileSnapshot::Restore() const
{
    if (iniExisted_) WriteWhole(IniFile->FileName(), ini_);
    else QFile::remove(IniFile->FileName());
    if (codings_) WriteWhole(AppFile(kCodingsFile), *codings_);
    else QFile::remove(AppFile(kCodingsFile));
    IniFile->UpdateFile();
    LoadModemParams();
    VoiceFeatures = IniFile->ReadBool(ini::kParams, ini::params::kVoicefeatures, true);
    const int row = IniFile->ReadInteger(ini::kParams, ini::params::kCompression, 0);
    if (const auto coding = ReadCompressionRecord(AppFile(kCodingsFile), row)) CurCompression = *coding;
}

}  // namespace qvr
