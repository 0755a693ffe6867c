// "Report a problem": the dialog's texts, and the report handed to the mail
// program (a stand-in xdg-email): with mail working only the description in
// the body and the files attached; when the first hand-off fails, a second
// with everything in the body.

#include "app/AskSupport.h"
#include "app/ProblemReport.h"
#include "audio/WaveFormat.h"
#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "setup/QueryMemo.h"
#include "support/ScriptedPrompts.h"
#include "support/StandInMail.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::test;

namespace {

// Fixture: the problem report dialog runs without a whole program, using this fixture's settings,
// monitor and query memo as the globals the dialog reaches.
class ProblemReport : public testing::Test {
protected:
    // The monitor is built from home, which works only because home is declared before monitor and
    // members are initialised in declaration order.
    ProblemReport() : monitor(home.File("Events.log"))
    {
        // These globals are set here and cleared in the destructor, so nothing after this fixture
        // reaches its destroyed objects.
        fmSettings = &settings;
        fmMonitor = &monitor;
        dialog.QueryMemo = &memo;
        // Stands in for the diagnostics run: its lines and its file.
        dialog.RunDiagnostics = [this] {
            // Counting runs lets the tests check that OK runs diagnostics once and Cancel never
            // does.
            ++diagnosticsRuns;
            memo.Clear();
            // The same lines go into the memo with \n endings and into Diagnostics.log with \r\n
            // endings.
            memo.Append("14.12.2006\n09:30:05\nate0\nOK\n ");
            home.Write("Diagnostics.log", "14.12.2006\r\n09:30:05\r\nate0\r\nOK\r\n \r\n");
        };
        // One line is logged beforehand, so a test can check that the events log reached disk
        // before the mail was handed off.
        monitor.Log("-- Modem on clicked");
    }
    ~ProblemReport() override
    {
        fmMonitor = nullptr;
        fmSettings = nullptr;
    }

    // "Report a problem..." with `description` typed and OK pressed.
    void Report(const QString& description)
    {
        // The description is captured by value because the handler runs later, inside ExecDialog;
        // it returns the result the OK click gave the dialog.
        prompts.DialogHandlers["fmAskSupport"] = [description](QDialog& d) {
            auto& form = static_cast<TfmAskSupport&>(d);
            form.Memo1->setPlainText(description);
            form.btnOk->click();
            return d.result();
        };
        Prompts().ExecDialog(dialog);
    }
    // The expected --attach values are canonical paths; canonicalFilePath returns an empty string
    // for a file that does not exist.
    QString Canonical(const char* name) const { return QFileInfo(home.File(name)).canonicalFilePath(); }

    TTestHome home;
    TScriptedPrompts prompts;
    TfmSettings settings{FormatDescription};
    TfmMonitor monitor;
    TPlainQueryMemo memo;
    TfmAskSupport dialog;
    int diagnosticsRuns = 0;
};

TEST_F(ProblemReport, TheDialogAsksForTheProblemAndNamesTheFilesThatGoWithIt)
{
    EXPECT_EQ(dialog.windowTitle(), "Report a problem");
    EXPECT_TRUE(dialog.Label1->text().startsWith(
        "An email will be sent with your modem parameters. Please describe the problem you have\n"));
    EXPECT_TRUE(dialog.Label1->text().contains("Diagnostics.log"));
    EXPECT_TRUE(dialog.Label1->text().contains("qvr.ini"));
    EXPECT_EQ(dialog.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(ProblemReport, WithMailWorkingTheBodyIsTheDescriptionAndTheFilesAreAttached)
{
    TStandInMail xdgEmail;
    Report("The modem hangs up.\nAfter two rings.");
    EXPECT_EQ(diagnosticsRuns, 1);
    ASSERT_EQ(xdgEmail.Calls().size(), 1);
    EXPECT_EQ(xdgEmail.Calls()[0],
              (QStringList{"--utf8", "--to", "support@varnel.example.com", "--subject", "QVR v1.8.3 support", "--body",
                           "The modem hangs up.\nAfter two rings.\n", "--attach", Canonical("Diagnostics.log"),
                           "--attach", Canonical("qvr.ini")}));
    // The log was saved first; the dialog closed, the description emptied.
    EXPECT_TRUE(home.Read("Events.log").contains("-- Modem on clicked"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(prompts.Messages().isEmpty());
    // The current folder afterwards must be the canonical program folder.
    EXPECT_EQ(QDir::currentPath(), QFileInfo(AppDir).canonicalFilePath());
}

TEST_F(ProblemReport, AnEmptyDescriptionStillSendsTheSubjectAndTheAttachments)
{
    TStandInMail xdgEmail;
    Report("");
    ASSERT_EQ(xdgEmail.Calls().size(), 1);
    EXPECT_EQ(xdgEmail.Values(0, "--subject"), QStringList{"QVR v1.8.3 support"});
    // With an empty description the hand-off has no --body argument at all, though the subject and
    // both attachments remain.
    EXPECT_EQ(xdgEmail.Values(0, "--body"), QStringList{});
    EXPECT_EQ(xdgEmail.Values(0, "--attach"), (QStringList{Canonical("Diagnostics.log"), Canonical("qvr.ini")}));
}

TEST_F(ProblemReport, WhenTheFirstHandOffFailsTheSecondCarriesEverythingInItsBodyInOrder)
{
    // Here the first call fails and the second succeeds, as the two recorded calls checked below
    // show.
    TStandInMail xdgEmail({2, 0});
    Report("The modem hangs up.");
    ASSERT_EQ(xdgEmail.Calls().size(), 2);
    QString ini;
    // The expected ini section is rebuilt through ReportLines with one \n per line, so it matches
    // whatever line endings the file uses.
    for (const QString& line : ReportLines(QString::fromUtf8(home.Read("qvr.ini")))) ini += line + "\n";
    ASSERT_FALSE(ini.isEmpty());
    QString events;
    for (const QString& line : monitor.Lines()) events += line + "\n";
    // The fallback body, in order: the description, a blank line, the diagnostics taken from the
    // memo, then the ini and the events sections, each between banner lines.
    EXPECT_EQ(xdgEmail.Values(1, "--body"),
              QStringList{"The modem hangs up.\n"
                          "\n"
                          "----------------- Diagnostics -------------------\n"
                          "14.12.2006\n09:30:05\nate0\nOK\n \n"
                          "\n"
                          "------------------- qvr.ini ---------------------\n" +
                          ini +
                          "--------------------- End -----------------------\n"
                          "\n"
                          "------------------- Events ---------------------\n" +
                          events + "--------------------- End -----------------------\n"});
    // Same recipient, subject and files.
    EXPECT_EQ(xdgEmail.Calls()[1].mid(0, 5), xdgEmail.Calls()[0].mid(0, 5));
    EXPECT_EQ(xdgEmail.Values(1, "--attach"), xdgEmail.Values(0, "--attach"));
    // The query memo held the fallback text, and it must be empty once the mail has gone.
    EXPECT_TRUE(memo.Lines().join("").isEmpty()) << "the query window was used for the text and emptied";
    EXPECT_TRUE(prompts.Messages().isEmpty());
}

TEST_F(ProblemReport, WhenBothHandOffsFailTheUserIsToldAndTheDescriptionKept)
{
    // No xdg-email at all.
    const QByteArray path = qgetenv("PATH");
    // PATH points at the home folder, where no xdg-email exists, so both hand-offs fail; it is
    // restored straight away for later tests.
    qputenv("PATH", home.Path().toLocal8Bit());
    Report("The modem hangs up.");
    qputenv("PATH", path);
    EXPECT_EQ(prompts.Messages(),
              QStringList{"MAPI Error 1: User cancelled request\n"
                          "xdg-email was not found: install xdg-utils to send mail from Quorvel."});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog still closes as Accepted but keeps the description, so the user's text is not
    // lost.
    EXPECT_EQ(dialog.Memo1->toPlainText(), "The modem hangs up.");
}

TEST_F(ProblemReport, CancelDoesNothing)
{
    TStandInMail xdgEmail;
    prompts.DialogHandlers["fmAskSupport"] = [](QDialog& d) {
        static_cast<TfmAskSupport&>(d).btnCancel->click();
        return d.result();
    };
    Prompts().ExecDialog(dialog);
    EXPECT_EQ(diagnosticsRuns, 0);
    EXPECT_TRUE(xdgEmail.Calls().isEmpty());
}

TEST(ProblemReportText, LinesAsAnEditorHoldsThem)
{
    // ReportLines splits on both \r\n and \n and drops the empty piece after a final newline but
    // keeps an inner blank line; LinesText puts \n after every line, the last one included.
    EXPECT_EQ(ReportLines(""), QStringList{});
    EXPECT_EQ(ReportLines("one"), QStringList{"one"});
    EXPECT_EQ(ReportLines("one\r\ntwo\n"), (QStringList{"one", "two"}));
    EXPECT_EQ(ReportLines("one\n\n"), (QStringList{"one", ""}));
    EXPECT_EQ(LinesText({"a", "", "b"}), "a\n\nb\n");
}

}  // namespace
