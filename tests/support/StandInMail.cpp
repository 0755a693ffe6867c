/*
 * Builds a fake xdg-email shell script in a temporary directory's bin folder and puts that folder
 * at the head of PATH until the object is destroyed, so programs the test starts find it first.
 * The script numbers its own runs by counting the call-N files already present, writes its
 * arguments to call-N and exits with the Nth code given. Calls reads those files back from call-1
 * until one is missing, and Values picks option values out of one run.
 */
#include "support/StandInMail.h"

#include <QDir>
#include <QFile>

namespace qvr::test {

TStandInMail::TStandInMail(QList<int> exitCodes) : savedPath_(qgetenv("PATH"))
{
    QDir(dir_.path()).mkdir(QStringLiteral("bin"));
    // With codes {3, -1}: run 1 finds n=1 and exits 3; run 2 shifts once and execs sleep 30; run 3
    // finds only 2 codes and exits 0.
    QStringList codes;
    for (int c : exitCodes) codes << QString::number(c);
    // Arguments are kept NUL-separated: a body holds line breaks.
    const QString script = QStringLiteral(
                               "#!/bin/sh\n"
                               "dir='%1'\n"
                               "n=$(( $(ls \"$dir\" | grep -c '^call-') + 1 ))\n"
                               "printf '%s\\0' \"$@\" > \"$dir/call-$n\"\n"
                               "set -- %2\n"
                               "[ $# -ge $n ] || exit 0\n"
                               "shift $((n - 1))\n"
                               "[ \"$1\" = -1 ] && exec sleep 30\n"
                               "exit $1\n")
                               .arg(dir_.path(), codes.join(QLatin1Char(' ')));
    QFile f(BinDir() + QStringLiteral("/xdg-email"));
    if (f.open(QIODevice::WriteOnly)) f.write(script.toUtf8());
    f.close();
    // The owner execute bit lets the shell run the script when it is found through PATH.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", BinDir().toLocal8Bit() + ':' + savedPath_);
}

TStandInMail::~TStandInMail()
{
    qputenv("PATH", savedPath_);
}

QList<QStringList> TStandInMail::Calls() const
{
    QList<QStringList> calls;
    for (int n = 1;; ++n) {
        QFile f(dir_.filePath(QStringLiteral("call-%1").arg(n)));
        if (!f.open(QIODevice::ReadOnly)) break;
        QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\0'));
        args.removeLast();  // after the last NUL
        calls << args;
    }
    return calls;
}

QStringList TStandInMail::Values(int call, const QString& option) const
{
    const QList<QStringList> calls = Calls();
    QStringList values;
    if (call >= calls.size()) return values;
    const QStringList& args = calls[call];
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        // The ++i skips the value, so a value that looks like the option is not read as one:
        // ["--attach","a","--attach","b"] gives ["a","b"].
        if (args[i] == option) values << args[++i];
    }
    return values;
}

}  // namespace qvr::test
