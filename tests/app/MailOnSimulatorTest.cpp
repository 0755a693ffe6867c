// The running program on the simulated modem: "Diagnostics" writes the
// modem's answers, and "Report a problem..." mails them with the settings.

#include "RecorderFixture.h"

#include "app/AskSupport.h"
#include "app/ModemSetup.h"
#include "setup/Diagnostics.h"
#include "setup/QueryModemWindow.h"
#include "support/StandInMail.h"

#include <QAction>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qvr;
using namespace qvr::test;

namespace {

// The fixture adds nothing to RecorderFixture's simulator, program and log helpers.
class MailOnSimulator : public RecorderFixture {};

TEST_F(MailOnSimulator, DiagnosticsThenAProblemReportWithItsFiles)
{
    WriteProfile(PlaybackPcmBlock());
    StartSim({});
    StartProgram();
    ASSERT_TRUE(fmModem->PortOpen);

    Window().Actions.Diagnostics->trigger();
    // Reads Diagnostics.log from the program's folder as UTF-8 and splits it on CRLF. A failed
    // open yields an empty array.
    QStringList lines = QString::fromUtf8([this] {
                            QFile f(File("Diagnostics.log"));
                            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                        }()).split("\r\n");
    ASSERT_FALSE(lines.isEmpty());
    // The file ends in CRLF, so the split leaves an empty last piece. Dropping it lets the lines
    // compare equal to the Query Modem window's.
    lines.removeLast();
    // The file is what the "Query Modem" window shows: the header, then each
    // command followed by its answer.
    EXPECT_EQ(lines, fmQueryModem->Lines());
    for (const QString& command : TDiagnostics::Commands()) {
        EXPECT_TRUE(lines.contains(command)) << command.toStdString();
    }
    // Counts only lines that are exactly ERROR or OK: the run's command results total 40.
    EXPECT_EQ(lines.count("ERROR") + lines.count("OK"), 40);
    EXPECT_TRUE(fmModem->PortOpen);
    // Diagnostics turns automatic recording off before its commands and on again at the end, and
    // the port stays open throughout.
    EXPECT_TRUE(fmModem->WatchRings) << "automatic recording is on again";
    EXPECT_EQ(LogFrom("-- Options -> Diagnostics clicked").mid(0, 3),
              (QStringList{"-- Options -> Diagnostics clicked", "Diagnostics", "Disabling autoRecord mode"}));
    EXPECT_EQ(Log().back(), "Enabling autoRecord mode");

    TStandInMail xdgEmail;
    // The handler types the description and presses OK. Returning the dialog's result lets the
    // report go on to the mail.
    prompts.DialogHandlers["fmAskSupport"] = [](QDialog& d) {
        auto& form = static_cast<TfmAskSupport&>(d);
        form.Memo1->setPlainText("No calls are recorded.");
        form.btnOk->click();
        return d.result();
    };
    Window().Actions.ReportProblem1->trigger();
    ASSERT_EQ(xdgEmail.Calls().size(), 1);
    EXPECT_EQ(xdgEmail.Values(0, "--to"), QStringList{"support@varnel.example.com"});
    EXPECT_EQ(xdgEmail.Values(0, "--body"), QStringList{"No calls are recorded.\n"});
    // The attachments are the diagnostics log and the ini file, in that order, as canonical paths.
    EXPECT_EQ(xdgEmail.Values(0, "--attach"), (QStringList{QFileInfo(File("Diagnostics.log")).canonicalFilePath(),
                                                           QFileInfo(File("qvr.ini")).canonicalFilePath()}));
    // Two "Diagnostics" lines since the click: the report ran Diagnostics once more before
    // mailing.
    EXPECT_EQ(LogFrom("-- Options -> Diagnostics clicked").count("Diagnostics"), 2) << "the report ran it again";
    EXPECT_TRUE(prompts.Messages().isEmpty()) << prompts.Messages().join('\n').toStdString();
}

TEST_F(MailOnSimulator, DiagnosticsWhileThePhoneRingsKeepsTheCallerOfThatCall)
{
    WriteProfile(PlaybackPcmBlock());
    StartSim("wait 4s\ncall rings=4 cadence=4s number=0123456789 voice=wav:clip.wav,silence\nwait 600s\n");
    StartProgram();
    ASSERT_TRUE(fmModem->PortOpen);
    // Waits up to 40 s until the caller's number has arrived, so Diagnostics starts in the middle
    // of the ringing call.
    ASSERT_TRUE(IdleUntil([&] { return !fmModem->CallerText.isEmpty(); }, 40000)) << Log().join('\n').toStdString();

    Window().Actions.Diagnostics->trigger();
    TCatalogueTable& recordings = Catalogue->Recordings();
    // Waits up to 60 s for one row, the end of receiving, and automatic recording switched on
    // again after the recording stopped. The row's comment must still be this call's number.
    ASSERT_TRUE(IdleUntil(
        [&] {
            return recordings.RecordCount() == 1 && !fmModem->Receiving &&
                   LogFrom("-- Recording stopped").contains("Enabling autoRecord mode");
        },
        60000))
        << Log().join('\n').toStdString();
    EXPECT_EQ(recordings.FieldText("Comment"), "0123456789");
}

}  // namespace
