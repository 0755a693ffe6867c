/*
 * Reads the command line into start options, gives the help text, enters the program folder and
 * looks up shipped data files. ParseCommandLine walks the arguments from the first after the
 * program name and stops at the first problem, with Error set and the options read so far kept.
 * IsQtOption lets Qt's own options, and the value after those that take one, pass by without
 * becoming the program's argument. FindDataFile tries the program folder, then a share folder
 * beside the executable, then the data folder fixed at build time.
 */
#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qvr {

namespace {

// Qt's own command-line options, with and without a value.
bool IsQtOption(const QString& a, bool& takesValue)
{
    static const QStringList withValue = {
        QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"), QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"),
        QStringLiteral("-qwindowicon"), QStringLiteral("-style"), QStringLiteral("-stylesheet"),
        QStringLiteral("-session"), QStringLiteral("-display"), QStringLiteral("-geometry"), QStringLiteral("-title"),
    };
    static const QStringList flags = {QStringLiteral("-reverse"), QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                      QStringLiteral("-sync"), QStringLiteral("-widgetcount")};
    // A double-dash spelling such as "--style" loses one dash, so both spellings match the
    // single-dash lists.
    const QString name = a.startsWith(QLatin1String("--")) ? a.mid(1) : a;
    takesValue = withValue.contains(name);
    // The "-style=" and "-platform=" forms carry their value in the same argument, so takesValue
    // stays false and nothing after them is skipped.
    return takesValue || flags.contains(name) || name.startsWith(QLatin1String("-style=")) ||
           name.startsWith(QLatin1String("-platform="));
}

}  // namespace

TStartOptions ParseCommandLine(const QStringList& arguments)
{
    TStartOptions options;
    bool haveArgument = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        bool takesValue = false;
        if (a == QLatin1String("--home")) {
            // A trailing --home is an error; any following argument is taken as the folder, even
            // one starting with a dash.
            if (i + 1 >= arguments.size()) {
                options.Error = QStringLiteral("--home needs a folder");
                break;
            }
            options.Home = arguments[++i];
        } else if (a.startsWith(QLatin1String("--home="))) {
            // mid(7) drops the seven characters of "--home=".
            options.Home = a.mid(7);
        } else if (a == QLatin1String("--setup-modem")) {
            options.SetupModem = true;
            // The port is optional: the next argument is taken only when it does not start with a
            // dash, so "--setup-modem --home X" leaves SetupPort empty.
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-')))
                options.SetupPort = arguments[++i];
        } else if (a.startsWith(QLatin1String("--setup-modem="))) {
            options.SetupModem = true;
            // mid(14) drops the fourteen characters of "--setup-modem=".
            options.SetupPort = a.mid(14);
        } else if (a == QLatin1String("--import-contacts")) {
            // Every file up to the next option.
            while (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-')))
                options.ImportContacts << arguments[++i];
            // Reached when the next argument is an option or there is none.
            if (options.ImportContacts.isEmpty()) {
                options.Error = QStringLiteral("--import-contacts needs a file");
                break;
            }
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            options.Help = true;
        } else if (a == QLatin1String("--version")) {
            options.Version = true;
        } else if (IsQtOption(a, takesValue)) {
            // Skips the option's value so it is neither checked as an option nor taken as
            // Argument1.
            if (takesValue) ++i;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            options.Error = QStringLiteral("unknown option '%1'").arg(a);
            break;
        } else if (!haveArgument) {
            options.Argument1 = a;
            haveArgument = true;
        }
    }
    return options;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: qvr [--home DIR] [STARTUP | ONIDE]\n"
        "       qvr [--home DIR] --setup-modem [COMn]\n"
        "       qvr [--home DIR] --import-contacts FILE...\n"
        "       qvr --help | --version\n"
        "\n"
        "Quorvel records the calls of a telephone line on a V.253 voice modem.\n"
        "\n"
        "  --home DIR            keep the settings, catalogue, log and recordings in DIR\n"
        "                        (default: $QVR_HOME, else $XDG_DATA_HOME/quorvel)\n"
        "  --setup-modem [COMn]  find the modem and set up the one on COMn (the first one\n"
        "                        found when omitted) without a window; exit status 0 with\n"
        "                        voice features, 1 without, 2 when no modem was found,\n"
        "                        3 while Quorvel runs\n"
        "  --import-contacts FILE...\n"
        "                        add the contacts of vCard (.vcf) and CSV (name,number)\n"
        "                        files to the phone book; all or nothing: exit status 2\n"
        "                        when a file cannot be read\n"
        "  STARTUP               start as at log-on (in the notification area when\n"
        "                        \"run at log-on\" is set)\n"
        "  ONIDE                 enable the developer keys (Alt+2 shows the log)\n"
        "  -h, --help            show this text and exit\n"
        "  --version             show the version and exit\n"
        "\n"
        "qvrClose closes a running Quorvel. See qvr(1).\n");
}

bool EnterAppDir(const QString& dir)
{
    // mkpath also succeeds on a folder that already exists; the current directory changes only
    // once the folder is there.
    return QDir().mkpath(dir) && QDir::setCurrent(dir);
}

QString FindDataFile(const QString& appDir, const QString& name)
{
    const QStringList places = {
        appDir,
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvel"),
        QStringLiteral(QVR_DATA_DIR),
    };
    for (const QString& place : places) {
        const QFileInfo f(place + QLatin1Char('/') + name);
        // The first place holding a regular file wins; its path is returned absolute and cleaned
        // of "..".
        if (f.isFile()) return QDir::cleanPath(f.absoluteFilePath());
    }
    return QString();
}

}  // namespace qvr
