/*
 * Prepares a message for xdg-email: recipient lines are sorted into To, Cc and Bcc, and attachment
 * paths are checked and, where needed, copied under plain names into one fresh temporary folder.
 * The argument list is then built from both. MailtoLength estimates the URI xdg-email will build,
 * so an overlong message can be refused before starting it. The two exit-code functions turn
 * xdg-email's exit into a mail-interface code and a sentence. HandOffPaths must run before
 * XdgEmailArguments, because the arguments carry the paths it returns.
 */
#include "platform/MailHandOff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qvr {

namespace {

// Only ASCII letters and digits count, so a non-ASCII letter such as "é" is not plain and
// PlainFileName turns it into "_".
bool IsPlainChar(QChar c, bool slashToo)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_' ||
           u == '-' || (slashToo && u == '/');
}

// A fresh folder, readable by the user alone, for this hand-off's copies.
QString NewCopyFolder()
{
    QString base = QDir::tempPath();
    // A temporary folder whose path is not plain would make every copy's path unplain too, so /tmp
    // is used instead.
    if (!IsPlainAttachmentPath(base)) base = QStringLiteral("/tmp");
    QTemporaryDir dir(base + QStringLiteral("/quorvel-mail-XXXXXX"));
    if (!dir.isValid()) return {};
    // The mail program reads the files after the hand-off, maybe much later.
    dir.setAutoRemove(false);
    return dir.path();
}

}  // namespace

TMailRecipients SplitRecipients(const QStringList& lines)
{
    TMailRecipients r;
    for (const QString& line : lines) {
        QStringList* list = &r.To;
        QString address = line;
        if (line.startsWith(QLatin1String("CC:"), Qt::CaseInsensitive)) {
            list = &r.Cc;
            address = line.mid(3);
        } else if (line.startsWith(QLatin1String("BCC:"), Qt::CaseInsensitive)) {
            list = &r.Bcc;
            address = line.mid(4);
        }
        address = address.trimmed();
        if (!address.isEmpty()) *list << address;
    }
    return r;
}

QStringList XdgEmailArguments(const TMailRecipients& recipients, const QString& subject, const QString& body,
                              const QStringList& attachments)
{
    // Qt hands arguments over as UTF-8: xdg-email must not convert them again.
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& a : recipients.To) args << QStringLiteral("--to") << a;
    for (const QString& a : recipients.Cc) args << QStringLiteral("--cc") << a;
    for (const QString& a : recipients.Bcc) args << QStringLiteral("--bcc") << a;
    if (!subject.isEmpty()) args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty()) args << QStringLiteral("--body") << body;
    for (const QString& file : attachments) args << QStringLiteral("--attach") << file;
    return args;
}

qsizetype MailtoLength(const QStringList& arguments)
{
    // Starts from the 8 characters of "mailto:?". Option words such as "--to" add nothing; only
    // their values count. Example: the subject "Hi there" adds 8, then 2 for "Hi", 3 for the
    // encoded blank and 5 for "there", 18 in all.
    qsizetype length = QStringLiteral("mailto:?").size();
    for (const QString& a : arguments) {
        if (a.startsWith(QLatin1String("--"))) continue;
        length += 8;  // the field's name, "=" and "&"
        for (const char c : a.toUtf8()) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '@' || c == '.' || c == '-' || c == '\\' || c == '/';
            // Each byte of a non-ASCII character falls outside the plain ranges and counts 3, as
            // one "%XX".
            length += c == '\n' ? 6 : plain ? 1 : 3;
        }
    }
    return length;
}

int MapiResultOfXdgEmailExit(int exitCode)
{
    // Exit codes 1 and 4 have no case of their own and fall to the default, 2, like any unknown
    // code.
    switch (exitCode) {
    case 0: return 0;
    case 2: return 11;
    case 3: return 1;
    case 5: return 12;
    case 6: return 13;
    default: return 2;
    }
}

QString XdgEmailExitCause(int exitCode)
{
    // Code 0 has no case and would fall to the default sentence; the caller asks only after a
    // failure.
    switch (exitCode) {
    case 1: return QStringLiteral("xdg-email refused the message.");
    case 2: return QStringLiteral("An attached file does not exist.");
    case 3: return QStringLiteral("No mail program is set up on this desktop: choose one for e-mail in its settings.");
    case 4: return QStringLiteral("The mail program could not be started.");
    case 5: return QStringLiteral("An attached file cannot be read.");
    case 6: return QStringLiteral("A file cannot be written.");
    default: return QStringLiteral("xdg-email ended with exit code %1.").arg(exitCode);
    }
}

bool IsPlainAttachmentPath(const QString& path)
{
    if (path.isEmpty()) return false;
    for (const QChar c : path) {
        if (!IsPlainChar(c, true)) return false;
    }
    return true;
}

QString PlainFileName(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        if (!IsPlainChar(c, false)) c = QLatin1Char('_');
    }
    return out;
}

int HandOffPaths(const QStringList& paths, const QStringList& names, QStringList& handOff, QString& cause)
{
    // handOff is emptied first; on an error it keeps the paths handled before the failing one.
    handOff.clear();
    QString folder;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QFileInfo source(paths[i]);
        // isFile is false both for a missing path and for a folder, so either gives 11.
        if (!source.isFile()) {
            cause = QStringLiteral("The file %1 does not exist.").arg(paths[i]);
            return 11;
        }
        if (!source.isReadable()) {
            cause = QStringLiteral("The file %1 cannot be read.").arg(paths[i]);
            return 12;
        }
        const QString shown = i < names.size() && !names[i].isEmpty() ? names[i] : source.fileName();
        // xdg-email follows symbolic links: the path it hands on is the real one.
        const QString path = source.canonicalFilePath();
        // A file is handed on as it is only when its real path is plain and its name equals the
        // shown one. Example: /home/u/a.pdf shown as "a.pdf" passes unchanged, while the same file
        // shown as "Report.pdf" is copied.
        if (IsPlainAttachmentPath(path) && shown == QFileInfo(path).fileName()) {
            handOff << path;
            continue;
        }
        // The copy folder is made once, for the first file that needs copying, and is shared by
        // later ones. If making it fails, folder stays empty and the check below returns 13.
        if (folder.isEmpty()) folder = NewCopyFolder();
        QString target = folder + QLatin1Char('/') + PlainFileName(shown);
        // Two attachments shown under one name each keep their own file.
        if (!folder.isEmpty() && QFileInfo::exists(target)) {
            // A name clash is settled with a subfolder named by the 1-based index: a second
            // "a.pdf" at index 1 goes to <folder>/2/a.pdf.
            const QString own = folder + QStringLiteral("/%1").arg(i + 1);
            target = QDir().mkdir(own) ? own + QLatin1Char('/') + PlainFileName(shown) : QString();
        }
        if (folder.isEmpty() || target.isEmpty() || !QFile::copy(path, target)) {
            cause = QStringLiteral("The file %1 could not be copied for the mail program.").arg(paths[i]);
            return 13;
        }
        handOff << target;
    }
    return 0;
}

}  // namespace qvr
