// The phone book on the simulated line: each caller's rule taken when the
// caller ID arrives, and a caller from an imported vCard named in the
// caller-ID window and in the list.

#include "RecorderFixture.h"

#include "app/CallerIdWindow.h"
#include "app/phonebook/PhoneBookWiring.h"
#include "contacts/ContactImport.h"
#include "contacts/PhoneBook.h"
#include "library/list/RecordingList.h"
#include "library/list/RecordingGrid.h"
#include "library/list/RecordingsModel.h"
#include "library/RecordingsLibrary.h"

#include <QApplication>

using namespace qvr;
using namespace qvr::test;

namespace {

// Fixture that runs the whole program against a scripted line simulator; Prepare and AddContact
// only write files the program reads, so a test calls them before StartProgram.
class PhoneBookOnLine : public RecorderFixture {
protected:
    void Prepare(bool autoRecord)
    {
        WriteProfile(PlaybackPcmBlock());
        TIniFile ini(File("qvr.ini"));
        // AutoRecord "1" or "0" decides whether calls that match no rule are recorded; the rules
        // tested below have to work either way.
        ini.WriteString("Params", "AutoRecord", autoRecord ? "1" : "0");
        // Known from a first call: rings 0.5 s apart at the script's pace.
        ini.WriteString("General", "RingTimeOut", "1500");
    }
    void AddContact(const QString& name, const QString& number, TCallRule rule)
    {
        // Loads the file before adding, so a contact from an earlier AddContact in the same test
        // is added to rather than to an empty book.
        TPhoneBook book(File("Contacts.d"));
        book.Load();
        book.Add(TContact{0, name, {number}, rule});
    }
    QString Field(const char* name) { return Catalogue->Recordings().FieldText(name); }
    bool StoppedThen(const char* watch)
    {
        // True only when both hold: the modem has stopped receiving, and the log from the "--
        // Recording stopped" line on holds `watch`, the line that shows the line being set up for
        // the next call.
        return !fmModem->Receiving && LogFrom("-- Recording stopped").contains(QString::fromLatin1(watch));
    }
};

// Three calls: a withheld one ("private", logged as "P"), one whose digits are the Never contact's
// with a leading 1, and an unknown number; only the last should reach the list.
TEST_F(PhoneBookOnLine, NeverRecordAndTheWithheldNumbersRuleLetCallsPass)
{
    Prepare(true);
    AddContact("Telemarketer", "+1 (555) 000-0111", TCallRule::Never);
    // The withheld rule lives in qvr.ini under "Phone book", written as the word "never", apart
    // from the contacts file.
    TIniFile(File("qvr.ini")).WriteString("Phone book", "WithheldRule", "never");
    StartSim("wait 2s\ncall rings=2 cadence=2s number=private voice=wav:clip.wav,silence\nwait 14s\n"
             "call rings=2 cadence=2s number=15550000111 name=\"SALES\" voice=wav:clip.wav,silence\nwait 14s\n"
             "call rings=2 cadence=2s number=4075551212 voice=wav:clip.wav,silence\nwait 600s\n");
    StartProgram();
    // Waits for one row and the end of that call, which is the third call because the first two
    // made no row.
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 1 && StoppedThen("Enabling autoRecord mode"); }, 60000))
        << Log().join('\n').toStdString();
    // Only the third call was recorded, with its own caller; the two before
    // were logged and the line watched again after each.
    EXPECT_EQ(Field("Comment"), "4075551212");
    const QStringList log = Log();
    // indexOf gives -1 for a missing line, which the ASSERT_GE below turns into a failure with the
    // whole log printed.
    const qsizetype privateCall = log.indexOf("Never record: call not recorded: P");
    const qsizetype sales = log.indexOf("Never record: call not recorded: 15550000111 SALES");
    ASSERT_GE(privateCall, 0) << log.join('\n').toStdString();
    // Order matters: the withheld call came first in the script, so its refusal must be logged
    // first.
    ASSERT_GT(sales, privateCall) << log.join('\n').toStdString();
    // The line right after each refusal must be the re-enable, so nothing was recorded or logged
    // in between.
    EXPECT_EQ(log.at(privateCall + 1), "Enabling autoRecord mode");
    EXPECT_EQ(log.at(sales + 1), "Enabling autoRecord mode");
    EXPECT_EQ(log.count("-- Recording started"), 1);
}

// AutoRecord is off: only an Always contact, and withheld numbers through WithheldRule "always",
// should be recorded; the unknown first caller should not.
TEST_F(PhoneBookOnLine, AlwaysRecordRecordsWithAutomaticRecordingOff)
{
    Prepare(false);
    // Stored as "555-123-4567" but sent by the line as "15551234567"; the match has to ignore
    // punctuation and the leading 1.
    AddContact("Boss", "555-123-4567", TCallRule::Always);
    TIniFile(File("qvr.ini")).WriteString("Phone book", "WithheldRule", "always");
    StartSim("wait 2s\ncall rings=2 cadence=2s number=4075551212 voice=wav:clip.wav,silence\nwait 14s\n"
             "call rings=3 cadence=2s number=15551234567 name=\"BIG BOSS\" voice=wav:clip.wav,silence\nwait 30s\n"
             "call rings=2 cadence=2s number=anonymous voice=wav:clip.wav,silence\nwait 600s\n");
    StartProgram();
    // Checked before any call, so a recording below can only come from a rule.
    ASSERT_FALSE(fmSettings->cbAutoMode);
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 1 && StoppedThen("Disabling autoRecord mode"); }, 60000))
        << Log().join('\n').toStdString();
    // The comment keeps the number and the caller-ID name as the line sent them, not the contact's
    // name "Boss".
    EXPECT_EQ(Field("Comment"), "15551234567 BIG BOSS");
    EXPECT_TRUE(Log().contains("Always record: 15551234567")) << Log().join('\n').toStdString();
    // Automatic recording stays off for everyone else: the line is not watched.
    EXPECT_FALSE(fmModem->WatchRings);
    // The withheld number's rule records the anonymous caller too.
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 2 && StoppedThen("Disabling autoRecord mode"); }, 60000))
        << Log().join('\n').toStdString();
    EXPECT_EQ(Field("Comment"), "anonymous");
    EXPECT_EQ(Log().count("-- Recording started"), 2) << "the first caller, in no rule, was not recorded";
}

TEST_F(PhoneBookOnLine, ACallerFromAnImportedVCardIsNamedInThePopUpAndInTheList)
{
    Prepare(true);
    QFile vcf(File("friends.vcf"));
    ASSERT_TRUE(vcf.open(QIODevice::WriteOnly));
    vcf.write("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Chmielewski;J=C3=B3zef\r\n"
              "TEL;HOME:+1 (407) 555-1212\r\nEND:VCARD\r\n");
    vcf.close();
    StartSim("wait 3s\ncall rings=2 cadence=2s number=4075551212 name=\"CHMIELEWSKI JOH\" voice=wav:clip.wav,silence\n"
             "wait 600s\n");
    StartProgram();
    // With no contacts yet, the Caller column is hidden.
    EXPECT_FALSE(program->Library().List().CallerColumnShown());
    // Imported into the running program's book after start-up, so the column and the pop-up must
    // follow the book as it changes, not only as it was loaded.
    const TImportCount added = ImportContactFiles(program->PhoneBook().Book(), {File("friends.vcf")});
    EXPECT_EQ(added.Contacts, 1);
    EXPECT_TRUE(program->Library().List().CallerColumnShown());

    TfmCallerID* popUp = nullptr;
    // The caller-ID pop-up is found by its object name among the top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "fmCallerID") popUp = static_cast<TfmCallerID*>(w);
    ASSERT_NE(popUp, nullptr);
    QStringList shown;
    // Each CallerIdShown adds "number|contact|caller-ID name"; popUp as the context object ends
    // the connection with the window.
    QObject::connect(fmModem, &TfmModem::CallerIdShown, popUp, [&] {
        shown << popUp->Number() + "|" + popUp->Contact() + "|" + popUp->Name();
    });
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 1 && StoppedThen("Enabling autoRecord mode"); }, 60000))
        << Log().join('\n').toStdString();
    ASSERT_FALSE(shown.isEmpty());
    // The contact is the vCard N field (family;given) shown given name first, with its
    // quoted-printable UTF-8 decoded, beside the caller-ID name as the line sent it.
    EXPECT_EQ(shown.last(), QString::fromUtf8("4075551212|J\u00f3zef Chmielewski|CHMIELEWSKI JOH"));
    EXPECT_TRUE(popUp->lbContact->isVisibleTo(popUp));
    EXPECT_EQ(Field("Comment"), "4075551212 CHMIELEWSKI JOH");
    const QAbstractItemModel* rows = program->Library().List().Grid().model();
    // Row 0 is the only recording; its Caller cell shows the contact name rather than the
    // comment's caller-ID name.
    EXPECT_EQ(rows->index(0, TRecordingsModel::kCaller).data().toString(), QString::fromUtf8("J\u00f3zef Chmielewski"));
}

}  // namespace
