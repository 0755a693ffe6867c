/*
 * Names the operating system and the first processor, reading os-release and /proc/cpuinfo. The
 * parsing is done by functions that take the text itself, so it works without those files. Each
 * reader has a fallback for when its source is missing or says nothing: "Linux" for the system,
 * the CPU architecture for the processor's name, and cpufreq's maximum for its speed.
 */
#include "platform/SystemInfo.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include <cmath>

namespace qvr {

namespace {

// os-release values follow shell quoting: 'single', "double" with \" \\ \$ \`
// escapes, or bare.
QString Unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.front() == QLatin1Char('\'') && value.back() == QLatin1Char('\'')) {
        // Single quotes keep everything between them literally, backslashes included.
        return value.mid(1, value.size() - 2);
    }
    if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"')) {
        const QString inner = value.mid(1, value.size() - 2);
        QString out;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // Only a backslash before one of the four escapable characters is dropped, so "Say
            // \"hi\"" gives Say "hi", while "a\b" keeps its backslash.
            if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size() &&
                QStringLiteral("\"\\$`").contains(inner[i + 1])) {
                ++i;
            }
            out += inner[i];
        }
        return out;
    }
    return value;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    // Files under /proc report size 0: read until the end instead.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

QString ParseOsReleaseName(const QString& text)
{
    QString pretty;
    QString name;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines without "=" and lines that start with it; a later line with the same
        // key replaces the earlier value.
        if (eq <= 0 || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        const QString key = line.left(eq).trimmed();
        if (key == QLatin1String("PRETTY_NAME")) pretty = Unquote(line.mid(eq + 1));
        else if (key == QLatin1String("NAME")) name = Unquote(line.mid(eq + 1));
    }
    // PRETTY_NAME wins over NAME wherever either stands; empty text gives an empty name.
    return pretty.isEmpty() ? name : pretty;
}

TProcessorInfo ParseCpuInfo(const QString& text)
{
    TProcessorInfo info;
    QString fallbackName;
    bool inFirst = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            // A blank line ends a processor's block.
            if (inFirst && line.trimmed().isEmpty()) break;
            continue;
        }
        inFirst = true;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("model name")) {
            info.Name = value;
        } else if (fallbackName.isEmpty() && (key == QLatin1String("Processor") || key == QLatin1String("cpu model") ||
                                              key == QLatin1String("cpu"))) {
            fallbackName = value;
        } else if (key == QLatin1String("cpu MHz")) {
            bool ok = false;
            const double mhz = value.toDouble(&ok);
            // Rounded to the nearest MHz: 2893.5 gives 2894.
            if (ok) info.Mhz = static_cast<int>(std::lround(mhz));
        }
    }
    if (info.Name.isEmpty()) info.Name = fallbackName;
    return info;
}

QString OperatingSystemName()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        const QString name = ParseOsReleaseName(ReadText(QLatin1String(path)));
        if (!name.isEmpty()) return name;
    }
    return QStringLiteral("Linux");
}

TProcessorInfo FirstProcessor()
{
    TProcessorInfo info = ParseCpuInfo(ReadText(QStringLiteral("/proc/cpuinfo")));
    // Some machines' cpuinfo names no processor at all: their architecture then.
    if (info.Name.isEmpty()) info.Name = QSysInfo::currentCpuArchitecture();
    if (info.Mhz == 0) {
        bool ok = false;
        const qint64 khz =
            ReadText(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")).trimmed().toLongLong(&ok);
        // The file holds kHz, and adding 500 rounds to the nearest MHz: 2599999 gives 2600.
        if (ok) info.Mhz = static_cast<int>((khz + 500) / 1000);
    }
    return info;
}

}  // namespace qvr
