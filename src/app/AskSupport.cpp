#include "app/AskSupport.h"

#include "app/ProblemReport.h"
#include "app/shell/TrayIcon.h"
#include "log/Monitor.h"
#include "platform/Prompts.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "setup/Diagnostics.h"
#include "setup/QueryMemo.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvr {

// The settings file holds the user's own settings and the log the callers'
// numbers: the user is told what leaves the computer.
const QString TfmAskSupport::kText = QStringLiteral(
    "An email will be sent with your modem parameters. Please describe the problem you have\n\n"
    "The files Diagnostics.log (the modem's answers) and qvr.ini (your settings) go with it; where they cannot "
    "be attached, they and the program's log, with the callers' numbers, are written into the message.");
const QString TfmAskSupport::kSubject = QStringLiteral("QVR v1.8.3 support");

namespace {

const QString kSettingsFile = QStringLiteral("qvr.ini");

QStringList FileLines(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? ReportLines(QString::fromUtf8(f.readAll())) : QStringList();
}

}  // namespace

TfmAskSupport::TfmAskSupport(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("fmAskSupport"));
    setWindowTitle(QStringLiteral("Report a problem"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(DrawStaticTrayIcons().front().pixmap(32, 32));
    Label1 = new QLabel(kText, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    // About 60 characters a line, in whatever font the desktop uses.
    Label1->setFixedWidth(Label1->fontMetrics().averageCharWidth() * 60);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumHeight(Memo1->fontMetrics().lineSpacing() * 8);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TfmAskSupport::BtnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(Memo1, 1);
    column->addLayout(buttons);
    // Fixed size: as large as its texts need.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmAskSupport::BtnOkClick()
{
    // The report waits for the modem and the mail program: one at a time.
    btnOk->setEnabled(false);
    btnCancel->setEnabled(false);
    // The log is the logger's own file, Events.log.
    if (fmMonitor) fmMonitor->SaveLines();
    if (RunDiagnostics) RunDiagnostics();

    MAPIMail1.Recipients.clear();
    MAPIMail1.Attachments.clear();
    MAPIMail1.Subject = kSubject;
    MAPIMail1.Recipients << (fmSettings ? fmSettings->SupportAddress : QString());
    const QStringList description = ReportLines(Memo1->toPlainText());
    MAPIMail1.Body = LinesText(description);
    for (const QString& name : {QString::fromLatin1(TDiagnostics::kFileName), kSettingsFile}) {
        if (QFile::exists(AppFile(name))) MAPIMail1.Attachments << AppFile(name);
    }
    bool sent = MAPIMail1.Send();
    if (!sent) {
        // Everything in the text, for a mail program that took no files.
        const QStringList diagnostics =
            QueryMemo ? ReportLines(QueryMemo->Lines().join(QLatin1Char('\n'))) : QStringList();
        const QStringList events = fmMonitor ? fmMonitor->Lines() : QStringList();
        MAPIMail1.Body = FallbackReportBody(description, diagnostics, FileLines(AppFile(kSettingsFile)), events);
        if (QueryMemo) QueryMemo->Clear();
        sent = MAPIMail1.Send();
        // Nothing went: the user must not take the report for sent.
        if (!sent) Prompts().ShowError(MAPIMail1.LastErrorMessage());
    }
    QDir::setCurrent(AppDir);
    if (sent) Memo1->clear();
    btnOk->setEnabled(true);
    btnCancel->setEnabled(true);
    accept();
}

}  // namespace qvr
