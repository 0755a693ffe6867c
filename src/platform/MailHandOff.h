#pragma once
// The pieces of handing a message to the user's mail program with
// xdg-email: who gets it, the command line, what its exit codes mean, and
// attachment paths that every mail program takes as one file.

#include <QString>
#include <QStringList>

namespace qvr {

struct TMailRecipients {
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
};

// One recipient a line: "CC:" or "BCC:" (any case) before an address makes
// it a copy or blind-copy recipient and is removed; blanks around the
// address are dropped, and empty lines skipped.
TMailRecipients SplitRecipients(const QStringList& lines);

// xdg-email's arguments: texts as UTF-8, an option only for a text that is
// not empty (xdg-email refuses empty ones), each recipient behind its own
// option so that no address can be read as a mailto: URI with fields of
// its own, one --attach per file.
QStringList XdgEmailArguments(const TMailRecipients& recipients, const QString& subject, const QString& body,
                              const QStringList& attachments);

// The length of the mailto: URI xdg-email makes of these arguments: it
// percent-encodes every byte but letters, digits and "@.-\/", and a line
// break becomes %0D%0A. The URI travels as one argument to the mail program.
qsizetype MailtoLength(const QStringList& arguments);
// The longest single argument Linux passes to a program (MAX_ARG_STRLEN),
// less room for the rest of the mail program's command line.
constexpr qsizetype kMaxMailtoLength = 131072 - 1024;

// The mail interface's result code for an xdg-email exit code:
//   0 success                    -> 0
//   1 arguments refused          -> 2  "General MAPI failure"
//   2 a file does not exist      -> 11 "Attachment not found"
//   3 no mail program set up     -> 1  (the mail interface is not present)
//   4 the mail program failed    -> 2  "General MAPI failure"
//   5 a file cannot be read      -> 12 "Failed to open attachment"
//   6 a file cannot be written   -> 13 "Failed to write attachment"
//   anything else                -> 2  "General MAPI failure"
int MapiResultOfXdgEmailExit(int exitCode);
// What went wrong, in words, for an xdg-email exit code other than 0.
QString XdgEmailExitCause(int exitCode);

// A path that reaches every mail program whole: only letters, digits and
// "._-/". Mail programs' command lines split attachment lists on "," and
// end them at "'" or "=", and some break them at blanks.
bool IsPlainAttachmentPath(const QString& path);
// `name` with every character outside letters, digits and "._-" made "_".
QString PlainFileName(const QString& name);

// Paths for the mail program, one per attachment: a plain path whose file
// name is the shown name stays as it is; any other file is copied, under
// its shown name made plain (`names[i]`, else its own name), into a new
// private folder in the temporary folder, where the mail program can still
// read it after the hand-off. Result 0, or the mail interface's code with
// `cause` set: 11 a file does not exist, 12 it cannot be read, 13 the copy
// cannot be written.
int HandOffPaths(const QStringList& paths, const QStringList& names, QStringList& handOff, QString& cause);

}  // namespace qvr
