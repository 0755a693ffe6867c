// The modem comes and goes on the simulated line: absent at start, silent at
// start, switched off meanwhile. Whenever it is meant to be on and its port
// is not open, it is waited for and taken up again by itself.

#include "RecorderFixture.h"

#include "app/ModemKeeper.h"
#include "modemsim/Faults.h"

#include <QAction>
#include <QLabel>

using namespace qvr;
using namespace qvr::test;

namespace {

class ModemComesAndGoes : public RecorderFixture {
protected:
    // The text of the first status panel.
    QString Status() { return Window().StatusPanel[0]->text(); }
    // The window as it is while the modem is waited for.
    void ExpectWaiting()
    {
        EXPECT_FALSE(fmModem->PortOpen);
        EXPECT_EQ(Status(), TModemKeeper::kWaitingText);
        EXPECT_TRUE(Window().Actions.Off1->isChecked());
        EXPECT_FALSE(Window().Actions.On1->isChecked());
        EXPECT_FALSE(Window().Actions.Record1->isEnabled());
    }
    void ExpectBack()
    {
        EXPECT_EQ(Status(), " Modem on");
        EXPECT_TRUE(Window().Actions.On1->isChecked());
        EXPECT_TRUE(Window().Actions.Record1->isEnabled());
        // The waiting line and the back line each appear exactly once, however many retries came
        // between them.
        EXPECT_EQ(Log().filter("Waiting for the modem on COM1").size(), 1) << "said once";
        EXPECT_EQ(Log().filter("Com port 1 is back: the modem is on again").size(), 1);
    }
};

TEST_F(ModemComesAndGoes, AModemPluggedInAfterTheStartRecordsTheFirstCall)
{
    WriteProfile(PlaybackPcmBlock());
    // RingTimeOut is written to the ini before the program starts, so the program begins with it.
    TIniFile(File("qvr.ini")).WriteInteger("General", "RingTimeOut", 1000);
    StartProgram();
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].startsWith("Error during opening com port 1\n")) << prompts.Messages()[0].toStdString();
    ExpectWaiting();
    // Two reopen intervals plus 500 ms without a modem still leave the window waiting.
    Idle(2 * TModemKeeper::kReopenMs + 500);
    ExpectWaiting();

    StartSim("wait 2s\ncall rings=2 cadence=2s number=777 voice=wav:clip.wav,silence\nwait 600s\n");
    // The keeper must find the port and watch rings within 10 s of the simulator appearing.
    ASSERT_TRUE(IdleUntil([&] { return fmModem->PortOpen && fmModem->WatchRings; }, 10000)) << Log().join('\n').toStdString();
    ExpectBack();
    // The call is recorded with its number, and nothing beyond the first open error is ever shown.
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 1 && !fmModem->Receiving && fmModem->PortOpen; }, 30000))
        << Log().join('\n').toStdString();
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "777");
    EXPECT_EQ(prompts.Messages().size(), 1) << "nothing more to say";
}

TEST_F(ModemComesAndGoes, ASilentModemIsOffWithItsReplyAndTakenUpOnceItAnswers)
{
    WriteProfile(PlaybackPcmBlock());
    StartSim(QString());
    // A NoReply fault silences the modem, so setup fails on its first command.
    sim->Faults().Add(modemsim::ParseFault(modemsim::TFault::Kind::NoReply, "*"));
    StartProgram();
    ASSERT_EQ(prompts.Messages().size(), 1);
    const QStringList lines = prompts.Messages()[0].split('\n');
    ASSERT_EQ(lines.size(), 2) << prompts.Messages()[0].toStdString();
    EXPECT_EQ(lines[0], "The modem does not answer as expected");
    // The message quotes the command and the 2 s it waited for a reply.
    EXPECT_TRUE(lines[1].startsWith("COM1 answered \"atz\" with nothing in 2 s")) << lines[1].toStdString();
    ExpectWaiting();
    EXPECT_FALSE(fmModem->WatchRings);

    // Once the fault is cleared, a retry succeeds within 30 s; the failed tries before it are only
    // logged.
    sim->Faults().Clear();
    ASSERT_TRUE(IdleUntil([&] { return fmModem->PortOpen && fmModem->WatchRings; }, 30000)) << Log().join('\n').toStdString();
    ExpectBack();
    EXPECT_EQ(prompts.Messages().size(), 1) << "the tries meanwhile are only logged";
}

TEST_F(ModemComesAndGoes, ModemOffEndsTheWait)
{
    WriteProfile(PlaybackPcmBlock());
    StartProgram();
    ExpectWaiting();
    // Modem Off ends the wait. No atz reaches the simulator over two reopen intervals, so no
    // retries probe the port. Modem On then opens it at once.
    Window().Actions.Off1->trigger();
    EXPECT_EQ(Status(), " Modem off");
    StartSim(QString());
    Idle(2 * TModemKeeper::kReopenMs + 500);
    EXPECT_FALSE(fmModem->PortOpen);
    EXPECT_TRUE(Window().Actions.Off1->isChecked());
    EXPECT_TRUE(simLog.filter("atz", Qt::CaseInsensitive).isEmpty());

    Window().Actions.On1->trigger();
    EXPECT_TRUE(fmModem->PortOpen);
    EXPECT_TRUE(fmModem->WatchRings);
}

}  // namespace
