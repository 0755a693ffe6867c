/*
 * Writes, reads and removes the XDG autostart entry that starts the program at log-on. Arguments
 * go into the Exec value in two layers: QuoteExecArgument quotes each argument by the Exec rules
 * and doubles "%", then EscapeStringValue applies the string-value escapes to the joined line.
 * DesktopExecArguments undoes both in reverse order, and StartedFolder reads the entry back
 * through it to learn which folder the entry starts. Stop relies on that to remove only an entry
 * for this folder.
 */
#include "platform/Autostart.h"
#include "platform/WholeFile.h"

#include "platform/InstanceIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvr {

namespace {

const QString kExecKey = QStringLiteral("Exec=");

QString QuoteExecArgument(const QString& arg)
{
    // Reserved characters need the argument in double quotes, and inside
    // them ", `, $ and \ are escaped with a backslash; "%" starts a field
    // code anywhere and is doubled.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`%=");
    // An empty argument needs quotes too, so that it stays an argument ("") instead of vanishing.
    bool needsQuotes = arg.isEmpty();
    for (QChar c : arg) needsQuotes = needsQuotes || reserved.contains(c);
    QString escaped = arg;
    // "%" is doubled whether or not the argument is quoted, since it starts a field code in both.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needsQuotes) return escaped;
    QString out;
    for (QChar c : escaped) {
        // Example: a"b becomes "a\"b".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The escapes of a string value, applied before the Exec quoting is read:
// a literal backslash in a quoted argument is four of them in the file.
QString EscapeStringValue(const QString& value)
{
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        // Example: the argument a\b is quoted as "a\\b", and this step turns it into "a\\\\b" in
        // the file.
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString UnescapeStringValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // "\s" gives a space, and any other escaped character, including a second backslash,
        // stands for itself.
        switch (value[++i].unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        default: out += value[i];
        }
    }
    return out;
}

QString ProgramPath()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
}

}  // namespace

QString DesktopExecLine(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& a : arguments) quoted << QuoteExecArgument(a);
    return EscapeStringValue(quoted.join(QLatin1Char(' ')));
}

QStringList DesktopExecArguments(const QString& value)
{
    const QString line = UnescapeStringValue(value);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character literally, which undoes the
            // escaping of QuoteExecArgument.
            if (c == QLatin1Char('\\') && i + 1 < line.size()) current += line[++i];
            else if (c == QLatin1Char('"')) quoted = false;
            else current += c;
        } else if (c == QLatin1Char(' ')) {
            // Runs of spaces outside quotes separate arguments without producing empty ones.
            if (inArgument) arguments << current;
            current.clear();
            inArgument = false;
            continue;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else {
            current += c;
        }
        // Any character other than an unquoted space, a quote included, starts an argument, which
        // is how "" yields an empty argument.
        inArgument = true;
    }
    if (inArgument) arguments << current;
    // Undoes the doubling only after splitting, once quoting no longer matters.
    for (QString& a : arguments) a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

QString TStartUpEntry::EntryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or empty XDG_CONFIG_HOME falls back to ~/.config.
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/quorvel.desktop");
}

bool TStartUpEntry::Start(const QString& parameter, const QString& programFolder) const
{
    const QString path = EntryPath();
    // The autostart folder may not exist yet.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // At log-on the program must find the same folder, whatever the
    // environment then holds.
    const QStringList arguments = {ProgramPath(), QStringLiteral("--home"), programFolder, parameter};
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(QCoreApplication::applicationName(), DesktopExecLine(arguments));
    // The result is whatever ReplaceWholeFile reports for writing the UTF-8 text.
    return ReplaceWholeFile(path, text.toUtf8());
}

bool TStartUpEntry::Stop(const QString& programFolder) const
{
    const std::optional<QString> started = StartedFolder();
    // No entry, or one starting another folder, counts as success with nothing removed; both paths
    // go through cleanPath, so "a/b/" and "a/b" match.
    if (!started || QDir::cleanPath(*started) != QDir::cleanPath(programFolder)) return true;
    return QFile::remove(EntryPath());
}

bool TStartUpEntry::Registered() const
{
    return QFile::exists(EntryPath());
}

std::optional<QString> TStartUpEntry::StartedFolder() const
{
    QFile f(EntryPath());
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QString exec;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // If several Exec lines are present, the last one wins.
        if (line.startsWith(kExecKey)) exec = line.mid(kExecKey.size());
    }
    const QStringList arguments = DesktopExecArguments(exec);
    const qsizetype home = arguments.indexOf(QStringLiteral("--home"));
    if (home >= 0 && home + 1 < arguments.size()) return instance::ResolveAppDir(arguments[home + 1]);
    // Without --home, or with nothing after it, ResolveAppDir is given an empty folder.
    return instance::ResolveAppDir(QString());
}

}  // namespace qvr
