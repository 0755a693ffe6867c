#include "platform/Autostart.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvr {

namespace {

QString QuoteExecArgument(const QString& arg)
{
    // Reserved characters need the argument in double quotes, and inside
    // them ", `, $ and \ are escaped with a backslash.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`%=");
    bool needsQuotes = arg.isEmpty();
    for (QChar c : arg) needsQuotes = needsQuotes || reserved.contains(c);
    QString escaped = arg;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needsQuotes) return escaped;
    QString out;
    for (QChar c : escaped) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

}  // namespace

QString DesktopExecLine(const QString& program, const QString& argument)
{
    return QuoteExecArgument(program) + QLatin1Char(' ') + QuoteExecArgument(argument);
}

QString TStartUpEntry::EntryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/quorvel.desktop");
}

bool TStartUpEntry::Start(const QString& parameter) const
{
    const QString path = EntryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(QCoreApplication::applicationName(), DesktopExecLine(program, parameter));
    return ReplaceWholeFile(path, text.toUtf8());
}

bool TStartUpEntry::Stop() const
{
    const QString path = EntryPath();
    return !QFile::exists(path) || QFile::remove(path);
}

bool TStartUpEntry::Registered() const
{
    return QFile::exists(EntryPath());
}

}  // namespace qvr
