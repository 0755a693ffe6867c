// File > "Export call log...".

#include "app/CallLogExport.h"
#include "library/LibraryFixture.h"

namespace qvr::test {
namespace {

// Uses the library fixture's window, catalogue, prompts and home folder as they are.
class CallLogMenu : public LibraryFixture {};

TEST_F(CallLogMenu, WritesWhereTheUserSaysAndTellsWhenItCanNot)
{
    Start();
    Add("0123456789 JANE DOE");
    Add("777");
    TCallLogExport exporter(*window_, *library_);
    // Only 777 has a phone book entry, and that name contains a comma.
    exporter.BookName = [](const QString& number) { return number == "777" ? QStringLiteral("Ann, the neighbour") : QString(); };
    ASSERT_TRUE(Actions().ExportCallLog1->isEnabled());

    // Cancelled: nothing written, nothing said.
    Actions().ExportCallLog1->trigger();
    // No answer is queued, so the only prompt shown is the save dialog, and it goes unanswered.
    EXPECT_EQ(prompts_.Shown.size(), 1);
    EXPECT_TRUE(prompts_.Shown[0].startsWith("save: Export call log")) << prompts_.Shown[0].toStdString();

    const QString file = home_.File("log.csv");
    prompts_.TextAnswers = {file};
    Actions().ExportCallLog1->trigger();
    const QByteArray csv = home_.Read("log.csv");
    // The file matches CallLogCsv over the catalogue's rows with the same phone book lookup.
    EXPECT_EQ(csv, CallLogCsv(CallLogRows(Cat()), exporter.BookName));
    // The caller ID name field is empty and the comma-bearing book name is quoted.
    EXPECT_TRUE(csv.contains(",777,,\"Ann, the neighbour\",General,")) << csv.toStdString();
    EXPECT_TRUE(prompts_.Messages().isEmpty());

    const QString nowhere = home_.File("gone/log.csv");
    prompts_.TextAnswers = {nowhere};
    Actions().ExportCallLog1->trigger();
    ASSERT_EQ(prompts_.Messages().size(), 1);
    // The one message starts with the full path, then a line break.
    EXPECT_TRUE(prompts_.Messages()[0].startsWith("Unable to write " + nowhere + "\n")) << prompts_.Messages()[0].toStdString();
    // The missing folder is not created either.
    EXPECT_FALSE(QFileInfo::exists(home_.File("gone")));
}

}  // namespace
}  // namespace qvr::test
