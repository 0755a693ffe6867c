/*
 * Sends a message by running xdg-email. Send refuses a second send and records the result code.
 * HandOver finds the program, prepares attachment paths and arguments with the MailHandOff
 * helpers, starts xdg-email and waits a bounded time. A process still running after that wait is
 * left to finish as a child of this object, and the destructor ends it.
 */
#include "platform/MapiMail.h"

#include "platform/EventWait.h"
#include "platform/MailHandOff.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace qvr {

TMAPIMail::TMAPIMail(QObject* parent) : QObject(parent) {}

TMAPIMail::~TMAPIMail()
{
    // A hand-off still waiting on the mail program's first window ends here;
    // the mail program itself goes on.
    for (QProcess* process : findChildren<QProcess*>()) {
        process->kill();
        process->waitForFinished(1000);
    }
}

QString TMAPIMail::ErrorText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("User cancelled request");
    case 2: return QStringLiteral("General MAPI failure");
    case 3: return QStringLiteral("Logon failure");
    case 4: return QStringLiteral("Disk full");
    case 5: return QStringLiteral("Insufficient memory");
    case 6: return QStringLiteral("Access denied");
    case 8: return QStringLiteral("Too many sessions");
    case 9: return QStringLiteral("Too many files open");
    case 10: return QStringLiteral("Too many recipients");
    case 11: return QStringLiteral("Attachment not found");
    case 12: return QStringLiteral("Failed to open attachment");
    case 13: return QStringLiteral("Failed to write attachment");
    case 14: return QStringLiteral("Unknown recipient");
    case 15: return QStringLiteral("Invalid recipient type");
    case 16: return QStringLiteral("No messages");
    case 17: return QStringLiteral("Invalid message");
    case 18: return QStringLiteral("Text too large.");
    case 19: return QStringLiteral("Invalid session");
    case 20: return QStringLiteral("Type not supported");
    case 21: return QStringLiteral("Ambiguous recipient");
    case 22: return QStringLiteral("Message in use");
    case 23: return QStringLiteral("Network failure");
    case 24: return QStringLiteral("Invalid edit fields");
    case 25: return QStringLiteral("Invalid recipients");
    case 26: return QStringLiteral("Not supported");
    // A code without a case, such as 7, gives "Unknown Error Code: 7".
    default: return QStringLiteral("Unknown Error Code: ") + QString::number(code);
    }
}

QString TMAPIMail::LastErrorMessage() const
{
    // Here code 1 never means that the user cancelled: xdg-email or a mail
    // program is missing.
    QString text = lastError_ == kNotPresent ? QStringLiteral("Mail interface not present")
                                             : QStringLiteral("MAPI Error %1: %2").arg(lastError_).arg(ErrorText(lastError_));
    // Example: code 11 with the cause "The file x does not exist." gives "MAPI Error 11:
    // Attachment not found", then the cause on the next line.
    if (!lastErrorCause_.isEmpty()) text += QLatin1Char('\n') + lastErrorCause_;
    return text;
}

bool TMAPIMail::Send()
{
    lastErrorCause_.clear();
    // Send can be reached again while HandOver waits for xdg-email; that second call is refused
    // with 22, "Message in use".
    if (sending_) {
        // A second send while the first waits for the mail program.
        lastError_ = 22;
        lastErrorCause_ = QStringLiteral("A message is still being handed to the mail program.");
        return false;
    }
    sending_ = true;
    lastError_ = HandOver();
    sending_ = false;
    return lastError_ == 0;
}

int TMAPIMail::HandOver()
{
    const QString program = QStandardPaths::findExecutable(Program);
    if (program.isEmpty()) {
        lastErrorCause_ = QStringLiteral("%1 was not found: install xdg-utils (sudo apt install xdg-utils), then send "
                                         "again.")
                              .arg(Program);
        return kNotPresent;
    }
    QStringList files;
    // Attachments are handled first, since the arguments carry the paths HandOffPaths returns; its
    // nonzero code (11, 12 or 13) becomes the result.
    if (const int code = HandOffPaths(Attachments, AttachmentNames, files, lastErrorCause_)) return code;
    const QStringList arguments = XdgEmailArguments(SplitRecipients(Recipients), Subject, Body, files);
    // A mailto: URI this long could not pass as one argument, so the message is refused with 18
    // before xdg-email starts.
    if (MailtoLength(arguments) > kMaxMailtoLength) {
        lastErrorCause_ = QStringLiteral("The message is too long to hand to the mail program.");
        return 18;
    }

    auto* process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // done ends the wait below on the first of three events: xdg-email finishing, xdg-email
    // failing to start, or HandOffWaitMs passing. A crash is followed by finished, which also ends
    // it.
    bool done = false;
    QTimer patience;
    patience.setSingleShot(true);
    connect(&patience, &QTimer::timeout, this, [&done] { done = true; });
    connect(process, &QProcess::finished, this, [&done] { done = true; });
    connect(process, &QProcess::errorOccurred, this, [&done](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) done = true;
    });
    process->start(program, arguments);
    patience.start(HandOffWaitMs);
    WaitUntil([&done] { return done; });
    // The lambdas hold a reference to the local done. Cutting every connection from process to
    // this object stops a later finished from writing to it once HandOver has returned.
    disconnect(process, nullptr, this, nullptr);

    // Still running means the timer ended the wait, which counts as handed over; the process
    // deletes itself when it finishes, unless the destructor kills it first.
    if (process->state() != QProcess::NotRunning) {
        // The mail program's first window holds xdg-email: the message is there.
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return 0;
    }
    process->deleteLater();
    // This is checked first because exit status and exit code mean nothing for a process that
    // never ran; such a process counts as code 1, the mail interface not present.
    if (process->error() == QProcess::FailedToStart) {
        lastErrorCause_ = QStringLiteral("%1 could not be started: %2").arg(Program, process->errorString());
        return kNotPresent;
    }
    if (process->exitStatus() == QProcess::CrashExit) {
        lastErrorCause_ = QStringLiteral("%1 stopped unexpectedly.").arg(Program);
        return 2;
    }
    const int code = MapiResultOfXdgEmailExit(process->exitCode());
    if (code != 0) lastErrorCause_ = XdgEmailExitCause(process->exitCode());
    return code;
}

}  // namespace qvr
