#pragma once
// Mail through the user's own mail program: the message (recipients,
// subject, body, attachments) is handed to it with xdg-email, and the user
// sees and edits it there before it goes. Results are the codes of the
// simple mail interface, each with its text.

#include <QObject>
#include <QString>
#include <QStringList>

namespace qvr {

class TMAPIMail : public QObject {
    Q_OBJECT
public:
    explicit TMAPIMail(QObject* parent = nullptr);
    ~TMAPIMail() override;

    // One recipient a line; "CC:" or "BCC:" (any case) before the address
    // makes a copy or blind-copy recipient.
    QStringList Recipients;
    // The full path of each file to attach.
    QStringList Attachments;
    // The name attachment i is shown under; its file's name where missing.
    QStringList AttachmentNames;
    QString Subject;
    QString Body;
    // The mail program sends from the user's own account: these are kept
    // for the message's description only and never set in this program.
    QString SenderName;
    QString SenderAddress;
    // The mail program always shows the message for editing, and resolves
    // names through its own address book; no receipt is asked for.
    bool EditDialog = true;
    bool ResolveNames = false;
    bool RequestReceipt = false;

    // Hands the message over; true when the mail program took it (code 0).
    // The code is kept as LastError.
    bool Send();
    int LastError() const { return lastError_; }
    // What went wrong, in words (empty after success): a second line under
    // the code's text.
    QString LastErrorCause() const { return lastErrorCause_; }

    // The text of a result code; "Unknown Error Code: N" for any other.
    static QString ErrorText(int code);
    // "MAPI Error N: <text>" ("Mail interface not present" for code 1), and
    // the cause with its remedy on a second line when known.
    QString LastErrorMessage() const;

    // The hand-off program, looked up on PATH.
    QString Program = QStringLiteral("xdg-email");
    // xdg-email returns once the mail program has the message, unless it
    // is the mail program's first window, which keeps it waiting until the
    // user closes it: after this long the message counts as handed over.
    int HandOffWaitMs = 10000;

    static constexpr int kNotPresent = 1;  // no xdg-email: the mail interface is not present

private:
    int HandOver();

    int lastError_ = 0;
    QString lastErrorCause_;
    bool sending_ = false;
};

}  // namespace qvr
