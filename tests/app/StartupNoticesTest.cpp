// What start-up has to say is logged at once and shown, without waiting for
// anyone, only when start-up is over; a dialog the user works in meanwhile
// still hears its own messages.

#include "app/StartupNotices.h"
#include "log/Monitor.h"
#include "support/ScriptedPrompts.h"

#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvr;

TEST(StartupNotices, MessagesAreLoggedAndHeldThenShownWithoutWaiting)
{
    QTemporaryDir dir;
    test::TScriptedPrompts prompts;
    prompts.ConfirmAnswers = {true};
    {
        TStartupNotices notices;
        Prompts().ShowError("Recordings.d was set aside\nIt could not be read.");  // before the logger
        TfmMonitor monitor(dir.filePath("Events.log"));
        fmMonitor = &monitor;
        notices.LogHeld();
        Prompts().ShowMessage("No sound card");
        // The user is in a dialog: its messages and questions are its own.
        QDialog wizard;
        wizard.setObjectName("SpecModemForm");
        prompts.DialogHandlers["SpecModemForm"] = [](QDialog&) {
            Prompts().ShowMessage("The modem answers");
            return int(QDialog::Accepted);
        };
        EXPECT_EQ(Prompts().ExecDialog(wizard), QDialog::Accepted);
        EXPECT_TRUE(Prompts().Confirm("Go on?"));
        EXPECT_EQ(prompts.Shown, QStringList({"dialog: SpecModemForm", "message: The modem answers", "confirm: Go on?"}));
        EXPECT_EQ(monitor.Lines().mid(1), QStringList({"Error shown: Recordings.d was set aside / It could not be read.",
                                                       "Message shown: No sound card"}));

        prompts.Shown.clear();
        notices.Release();
        EXPECT_EQ(prompts.Shown, QStringList({"notice: Recordings.d was set aside\nIt could not be read.",
                                              "notice: No sound card"}));
        EXPECT_EQ(&Prompts(), &prompts);
        Prompts().ShowMessage("Later");
        EXPECT_EQ(prompts.Shown.last(), "message: Later");
        EXPECT_EQ(monitor.Lines().size(), 3) << "nothing logged twice";
        fmMonitor = nullptr;
    }
    EXPECT_EQ(&Prompts(), &prompts);
}
