// The call log as CSV, read back by Python's csv module.

#include "library/CatalogueFixture.h"
#include "library/catalogue/CallLog.h"
#include "support/FullDisk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace qvr::test {
namespace {

// The rows of a CSV file as Python's csv module reads them.
QList<QStringList> PythonCsvRows(const QString& file)
{
    // The script reads the file with Python's csv module in strict mode and with strict UTF-8
    // decoding, then prints the rows as one JSON array of arrays. Bad quoting or bytes that are
    // not UTF-8 therefore end the process with an error.
    QProcess python;
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:\n"
                             "    json.dump(list(csv.reader(f, strict=True)), sys.stdout)\n",
                             file});
    // Failures here use EXPECT, not ASSERT, so the function still returns. When the process fails,
    // its output is not valid JSON, no rows come back, and the caller's size assertion reports the
    // failure.
    EXPECT_TRUE(python.waitForFinished(30000));
    // Python's error text, such as a csv.Error about quoting, is printed with the failure so that
    // the cause can be seen.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> rows;
    // An empty or invalid JSON output parses to an empty array, which gives an empty list of rows.
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& f : row.toArray()) fields << f.toString();
        rows << fields;
    }
    return rows;
}

// The fixture adds a way to make and select a second folder, so that calls land in more than one
// folder.
class CallLog : public CatalogueFixture {
protected:
    // A second folder, made current.
    QString AddFolder(const QString& name)
    {
        TCatalogueTable& folders = Cat().Folders();
        // The folder row is given a fresh key and its name, posted, and saved to its table before
        // it is looked up.
        folders.Append();
        const QString id = folders.NewKey();
        folders.SetFieldValue("FolderID", id);
        folders.SetFieldValue("FolderName", name);
        folders.Post();
        Cat().SaveTable(folders);
        // LocateFolder makes the new folder current, so the next Add and AddWithFile calls file
        // their rows under it.
        EXPECT_TRUE(Cat().LocateFolder(id));
        return id;
    }
};

// Each Add moves the fixed clock on by the duration plus 5 s and starts the call that many seconds
// before the new time. From 9:30:05, the first 30 s call starts at 9:30:10. The 75 s call starts
// at 9:30:45 after the clock reaches 9:32:00. The next 30 s call starts at 9:32:05, and the 9 s
// call starts at 9:32:40.
TEST_F(CallLog, EveryCallOfEveryFolderReadsBackFieldForField)
{
    Open();
    // 14 December 2006, 9:30:05; the clock moves on before each recording.
    AddWithFile("0123456789 JANE DOE");
    // The comment holds a comma, doubled quotes and non-ASCII letters, so the CSV must quote the
    // field and keep it as UTF-8.
    Add("+4930123456 Zoë \"Q\" Müller, Jr.", 75);
    // A folder name with a comma, quotes and a line break checks quoting in the Folder column too.
    const QString work = AddFolder("Work, \"urgent\"\nand more");
    // The expected row shows the number 4075551212 and the caller ID name O'BRIEN taken out of
    // this two-line comment.
    AddWithFile("4075551212\r\nNAME = O'BRIEN");
    // Entered late, called the day before.
    Cat().EnterRow({"early", QDateTime(QDate(2006, 12, 13), QTime(23, 59, 50)), 605, " ", work});
    // This and the following rows are entered while the Work folder is current, so they show its
    // name in the Folder column.
    Add("Interrupted recording", 9);
    // The rows are gathered across every folder, not only the current one.
    const std::vector<TCallLogRow> rows = CallLogRows(Cat());
    const QString file = home_.File("calls.csv");
    // The phone-book lookup knows only the first number. Every other row gets an empty Phone book
    // name, and this one gets a name with quotes, an accented letter and a line break.
    const auto book = [](const QString& number) {
        return number == "0123456789" ? QStringLiteral("Jane \"JD\" Doe, née Smith\nsecond line") : QString();
    };
    // WriteCallLog returns an empty text on success and an error text otherwise.
    ASSERT_EQ(WriteCallLog(file, CallLogCsv(rows, book)), "");

    // The File column holds the absolute path in the storage folder for every row, including rows
    // whose WAV file was never written.
    const QString storage = QDir(StorageDir()).absolutePath() + "/";
    const QString workName = "Work, \"urgent\"\nand more";
    // Oldest call first.
    const QList<QStringList> expected = {
        {"Date", "Time", "Duration", "Number", "Caller ID name", "Phone book name", "Folder", "File"},
        {"2006-12-13", "23:59:50", "10:05", "", "", "", workName, storage + "1_20061213_235950.wav"},
        {"2006-12-14", "09:30:10", "00:30", "0123456789", "JANE DOE", "Jane \"JD\" Doe, née Smith\nsecond line",
         "General", storage + "1_20061214_093010.wav"},
        {"2006-12-14", "09:30:45", "01:15", "+4930123456", "Zoë \"Q\" Müller, Jr.", "", "General",
         storage + "1_20061214_093045.wav"},
        {"2006-12-14", "09:32:05", "00:30", "4075551212", "O'BRIEN", "", workName, storage + "1_20061214_093205.wav"},
        {"2006-12-14", "09:32:40", "00:09", "", "Interrupted recording", "", workName,
         storage + "1_20061214_093240.wav"},
    };
    QList<QStringList> got = PythonCsvRows(file);
    ASSERT_EQ(got.size(), expected.size());
    // Rows are compared one by one, so a failure names the row that differs.
    for (qsizetype i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "row " << i;
    // Each line ends as RFC 4180 has it, quoted line breaks inside fields included.
    const QByteArray bytes = home_.Read("calls.csv");
    // The header row ends with CR LF.
    EXPECT_TRUE(bytes.startsWith("Date,Time,Duration,Number,Caller ID name,Phone book name,Folder,File\r\n"));
    EXPECT_TRUE(bytes.endsWith(".wav\r\n"));
    // The field is enclosed in quotes and each inner quote is doubled.
    EXPECT_TRUE(bytes.contains("\"Zoë \"\"Q\"\" Müller, Jr.\"")) << "quotes doubled inside a quoted field";
}

TEST_F(CallLog, ARowFromBeforeFileStampsKeepsTextsNoFormatReads)
{
    Open();
    Add("111 A");
    TCatalogueTable& r = Cat().Recordings();
    // The row just added is still current, so this edit changes that row.
    r.Edit();
    r.SetFieldValue("DateS", "garbled");
    // With no file stamp and a date that no format reads, the row has nothing that leads to a
    // file.
    r.SetFieldValue("FileStamp", "");
    r.Post();
    Cat().SaveTable(r);
    Add("222 B");
    const std::vector<TCallLogRow> rows = CallLogRows(Cat());
    // The unreadable row is listed, not dropped. It comes after every row whose date can be read.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Number, "222");
    EXPECT_EQ(rows[1].Date, "garbled") << "kept as the row has it, after the calls that have a date";
    EXPECT_EQ(rows[1].Number, "111");
    // No path is made up for a row whose date cannot be read.
    EXPECT_EQ(rows[1].FilePath, "");
}

TEST_F(CallLog, AFileTheDiskRefusesHalfWayKeepsItsOldContents)
{
    Open();
    // 200 calls give a CSV well over 8192 bytes.
    for (int i = 0; i < 200; ++i) Add(QStringLiteral("%1 CALLER NUMBER %1").arg(5550000 + i));
    const QString file = home_.File("calls.csv");
    home_.Write("calls.csv", "the old log\r\n");
    const QByteArray csv = CallLogCsv(CallLogRows(Cat()), {});
    // The CSV is more than twice the 4096 bytes given to TFullDisk, so the refusal falls partway
    // through the write.
    ASSERT_GT(csv.size(), 8192);
    QString error;
    {
        TFullDisk full(4096);
        error = WriteCallLog(file, csv);
    }
    EXPECT_FALSE(error.isEmpty());
    // The file keeps its old content byte for byte, even though the write failed partway.
    EXPECT_EQ(home_.Read("calls.csv"), "the old log\r\n");
    // Any name starting with calls.csv, hidden ones included, would show up here, so only the log
    // itself may be left.
    EXPECT_EQ(QDir(home_.Path()).entryList({"calls.csv*"}, QDir::Files | QDir::Hidden), QStringList{"calls.csv"})
        << "no temporary file left behind";
    // Once there is room, the same CSV replaces the old content completely.
    EXPECT_EQ(WriteCallLog(file, csv), "");
    EXPECT_EQ(home_.Read("calls.csv"), csv);
}

}  // namespace
}  // namespace qvr::test
