// Tree.ini and the old Tree.d: levels, names, identifiers and expanded
// states written and read back.

#include "library/tree/TreeFile.h"
#include "settings/config/IniFile.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace qvr {

// Compares all five fields, Keep included, and lives in namespace qvr so EXPECT_EQ finds it by
// argument-dependent lookup, both for single records and for vectors of them.
bool operator==(const TTreeNodeRecord& a, const TTreeNodeRecord& b)
{
    return a.Level == b.Level && a.Name == b.Name && a.FolderId == b.FolderId && a.Expanded == b.Expanded && a.Keep == b.Keep;
}

// GoogleTest finds this the same way to print a record on failure: the level, the bracketed name,
// the folder id, then + if expanded or - if not. Keep is left out.
void PrintTo(const TTreeNodeRecord& n, std::ostream* os)
{
    *os << n.Level << " [" << n.Name.toStdString() << "] " << n.FolderId.toStdString() << (n.Expanded ? " +" : " -");
}

}  // namespace qvr

using namespace qvr;

namespace {

TEST(TreeFile, LevelMarksAndNamesReadBackUnchanged)
{
    // Each name meets one escaping edge: a leading #, a bare "##", backslashes before a #, a lone
    // backslash, a # then a blank, and the empty name.
    const std::pair<int, const char*> cases[] = {
        {0, "General"}, {1, "Clients #2"}, {2, "#2006"}, {0, "##"}, {3, "\\#escaped"}, {1, "\\\\#two"},
        {0, "\\plain"}, {1, ""},           {2, "# "},    {0, "a#b"}, {1, "\\"},
    };
    for (const auto& [level, text] : cases) {
        const QString name = QString::fromUtf8(text);
        int readLevel = -1;
        QString readName;
        DecodeTreeLine(EncodeTreeLine(level, name), readLevel, readName);
        EXPECT_EQ(readLevel, level) << text;
        EXPECT_EQ(readName, name) << text;
    }
    // Only names that begin with "#" (after backslashes) are escaped.
    EXPECT_EQ(EncodeTreeLine(1, "2006"), "#2006");
    EXPECT_EQ(EncodeTreeLine(0, "\\x"), "\\x");
    // Worked case: level 2 gives "##". Because the name itself starts with #, a backslash goes
    // before it, so the decoder can tell the marks from the name.
    EXPECT_EQ(EncodeTreeLine(2, "#2006"), "##\\#2006");
}

TEST(TreeFile, LinesOfThePlainRuleReadAsTheyWereMeant)
{
    // These lines are written without escaping. Leading # signs are level marks, a later # stays
    // in the name, a backslash not before a # stays as it is, and an empty line is a top-level
    // empty name.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"General", 0, "General"}, {"#2006", 1, "2006"}, {"##Q1 #1", 2, "Q1 #1"},
        {"#\\folder", 1, "\\folder"}, {"", 0, ""},
    };
    for (const auto& [line, level, name] : cases) {
        int l = -1;
        QString n;
        DecodeTreeLine(line, l, n);
        EXPECT_EQ(l, level) << line;
        EXPECT_EQ(n, name) << line;
    }
}

TEST(TreeFile, AThreeLevelTreeIsSavedAndLoadedUnchanged)
{
    test::TTestHome home(false);
    const QString file = home.File("Tree.ini");
    // The file already holds a comment, another section and a stale tree entry. This checks that
    // the save keeps what is not its own and drops what is.
    home.Write("Tree.ini", "; kept\r\n[Other]\r\nKey=1\r\n[tree]\r\nNode0=stale\r\n");
    const std::vector<TTreeNodeRecord> nodes = {
        {0, "General", "G0", false},   {0, "Clients", "C1", true},      {1, "2006", "Y2", true},
        {2, "Q1 #1", "Q3", false},     {1, "#Hashed", "H4", false},    {0, " spaced ", "S5", false},
        {0, "\"quoted\"", "Q6", true},
    };
    SaveTreeFile(file, nodes);
    const TTreeFileContents loaded = LoadTreeFile(file);
    EXPECT_FALSE(loaded.Broken);
    EXPECT_EQ(loaded.Nodes, nodes);
    // This TIniFile is queried again after the later save, so these checks expect it to see the
    // file as it is at each call.
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Other", "Key", ""), "1") << "other sections stay";
    EXPECT_EQ(ini.ReadSection("Tree").size(), 7) << "the old section is replaced, not added to";
    EXPECT_EQ(ini.ReadString("Tree", "Node2", ""), "#2006");
    EXPECT_EQ(ini.ReadString("Tree", "Node3", ""), "##Q1 #1");
    EXPECT_EQ(ini.ReadString("Folders", "Node3", ""), "Q3");
    EXPECT_EQ(ini.ReadString("Expanded", "Node1", ""), "1");

    SaveTreeFile(file, {});
    for (const char* section : {"Tree", "Folders", "Expanded"}) EXPECT_FALSE(ini.SectionExists(section)) << section;
    EXPECT_TRUE(ini.SectionExists("Other"));
}

TEST(TreeFile, TheExampleTreeHasTheDocumentedForm)
{
    test::TTestHome home(false);
    SaveTreeFile(home.File("Tree.ini"),
                 {{0, "General", "1", false}, {0, "Clients", "2", true}, {1, "2006", "3", false}});
    // Exact bytes: CRLF line ends, one blank line between sections and none after the last, and
    // expanded written as 0 or 1. There is no Keep section because no node is kept.
    EXPECT_EQ(home.Read("Tree.ini"), "[Tree]\r\nNode0=General\r\nNode1=Clients\r\nNode2=#2006\r\n\r\n"
                                     "[Folders]\r\nNode0=1\r\nNode1=2\r\nNode2=3\r\n\r\n"
                                     "[Expanded]\r\nNode0=0\r\nNode1=1\r\nNode2=0\r\n");
}

TEST(TreeFile, ALineTooDeepStopsTheLoadingAndMissingKeysGiveDefaults)
{
    test::TTestHome home(false);
    // Trace: #Top is level 0 because it is the first line, #Child is level 1 under it, and Second
    // is level 0. ##TooDeep would be level 2 under a level-0 node, so loading stops at Node3 and
    // Lost is never read. Node1 has no Folders or Expanded key, so it gets an empty id and false.
    home.Write("Tree.ini", "[Tree]\r\nNode0=#Top\r\nNode1=#Child\r\nNode2=Second\r\nNode3=##TooDeep\r\nNode4=Lost\r\n"
                           "[Folders]\r\nNode0=A\r\nNode2=C\r\n[Expanded]\r\nNode0=1\r\n");
    const TTreeFileContents loaded = LoadTreeFile(home.File("Tree.ini"));
    EXPECT_TRUE(loaded.Broken);
    EXPECT_EQ(loaded.BrokenAt, 3);
    const std::vector<TTreeNodeRecord> expected = {
        {0, "Top", "A", true}, {1, "Child", "", false}, {0, "Second", "C", false}};
    EXPECT_EQ(loaded.Nodes, expected) << "the first line is top-level whatever its marks";
}

TEST(TreeFile, AnOldTreeTextGivesLevelsByTabsAndEveryNodeExpanded)
{
    // Each leading tab is one level, and CRLF and LF line ends both work. The empty line gives no
    // node, and the byte after Caf is read as a single-byte character.
    const QByteArray text = "General\r\n\tSub\r\n\t\tDeep\r\nCaf\xe9\r\n\r\n\tLast\r\n";
    const TTreeFileContents t = ParseLegacyTree(text);
    EXPECT_FALSE(t.Broken);
    const std::vector<TTreeNodeRecord> expected = {
        {0, "General", "", true}, {1, "Sub", "", true}, {2, "Deep", "", true},
        {0, QString::fromUtf8("Caf\xc3\xa9"), "", true}, {1, "Last", "", true}};
    EXPECT_EQ(t.Nodes, expected) << "single-byte text of older systems";
    EXPECT_TRUE(ParseLegacyTree("A\n\t\tB\n").Broken);
}

}  // namespace

TEST(TreeFile, KeptFoldersAreMarkedInASectionThatOnlyExistsWhileOneIs)
{
    test::TTestHome home(false);
    const QString file = home.File("Tree.ini");
    std::vector<TTreeNodeRecord> nodes = {{0, "General", "1", false}, {0, "Clients", "2", true}, {1, "2006", "3", false}};
    SaveTreeFile(file, nodes);
    const TIniFile ini(file);
    EXPECT_FALSE(ini.SectionExists("Keep")) << "a tree without kept folders is written as before";

    nodes[1].Keep = true;
    SaveTreeFile(file, nodes);
    EXPECT_EQ(ini.ReadSection("Keep"), QStringList{"Node1"});
    const TTreeFileContents loaded = LoadTreeFile(file);
    ASSERT_EQ(loaded.Nodes.size(), 3u);
    EXPECT_EQ((std::vector<bool>{loaded.Nodes[0].Keep, loaded.Nodes[1].Keep, loaded.Nodes[2].Keep}),
              (std::vector<bool>{false, true, false}));

    nodes[1].Keep = false;
    SaveTreeFile(file, nodes);
    EXPECT_FALSE(ini.SectionExists("Keep")) << "releasing the last one removes the section";
}
