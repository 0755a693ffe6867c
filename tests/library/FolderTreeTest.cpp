// The folder tree in the main window: start-up, the tree actions and their
// rules, the name edit, deleting folders with their recordings, dragging.

#include "LibraryFixture.h"
#include "library/DragFormats.h"
#include "app/shell/MainActions.h"
#include "library/tree/TreeFile.h"

#include <QDrag>
#include <QEventLoop>
#include <QTimer>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace qvr;
using namespace qvr::test;

namespace {

// Fixture helpers on top of LibraryFixture: BuildSample makes a fixed six-node tree through the
// real actions, Names flattens the tree for comparison, FolderName and ExpectTree check each node
// against its Folders row, and DropOn/DragFolder replace a real drag with synthetic events.
class FolderTreeTest : public LibraryFixture {
protected:
    // General, Clients (2006 (Q1), Archive), Private
    void BuildSample()
    {
        // Order matters: the child actions nest under the current node, so Clients is selected
        // again before Archive and before Private, which gives General, Clients (2006 (Q1),
        // Archive), Private.
        Select("General");
        AddFolder(Actions().AddNode1, "Clients");
        AddFolder(Actions().AddChildNode1, "2006");
        AddFolder(Actions().AddChildNode1, "Q1");
        Select("Clients");
        AddFolder(Actions().AddChildNode1, "Archive");
        Select("Clients");
        AddFolder(Actions().AddNode1, "Private");
    }
    QStringList Names()
    {
        QStringList out;
        // Each level adds one leading dot, so Q1 at level 2 reads "..Q1", the form used by every
        // expected list below.
        for (const TTreeNodeRecord& r : Tree().Records()) out << QString(r.Level, '.') + r.Name;
        return out;
    }
    QString FolderName(const QString& folderId)
    {
        TCatalogueTable& f = Cat().Folders();
        const int id = f.FieldIndex("FolderID");
        for (int i = 0; i < f.RecordCount(); ++i) {
            if (f.Value(i, id).toString() == folderId) return f.Value(i, f.FieldIndex("FolderName")).toString();
        }
        return "<none>";
    }
    // The tree has these nodes, each with its folder row of that name.
    void ExpectTree(const std::vector<TTreeNodeRecord>& expected, bool expandedToo)
    {
        const std::vector<TTreeNodeRecord> shown = Tree().Records();
        // Asserted rather than expected, so the indexed loop below never reads past either vector.
        ASSERT_EQ(shown.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(shown[i].Level, expected[i].Level) << i;
            EXPECT_EQ(shown[i].Name, expected[i].Name) << i;
            EXPECT_EQ(shown[i].FolderId, expected[i].FolderId) << i;
            EXPECT_EQ(FolderName(shown[i].FolderId), shown[i].Name) << i;
            // Expansion is optional because a tree rebuilt from a lost Folders table is compared
            // without it.
            if (expandedToo) {
                EXPECT_EQ(shown[i].Expanded, expected[i].Expanded) << i;
            }
        }
    }
    // Sends a drag move and a drop of `data` onto `target` at its text (or
    // left of it); returns whether the move was accepted.
    bool DropOn(QMimeData& data, QTreeWidgetItem* target, bool leftOfText = false)
    {
        const QRect r = Tree().visualItemRect(target);
        // Forty pixels in lands on the item's text, two pixels in lands left of it; the drag test
        // shows the first makes the dragged folder the target's first child and the second puts it
        // before the target.
        const QPoint at(leftOfText ? r.left() + 2 : r.left() + 40, r.center().y());
        // Entering makes the tree the drag's target; moves and the drop go there.
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Tree().viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared first so that isAccepted afterwards reports only the tree's own answer to the
        // move.
        move.ignore();
        QApplication::sendEvent(Tree().viewport(), &move);
        // A refused move is closed with a leave event and no drop is sent, so nothing changes and
        // the caller sees false.
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(Tree().viewport(), &leave);
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Tree().viewport(), &drop);
        return true;
    }
    // Drags `node` and drops it on `target`.
    bool DragFolder(QTreeWidgetItem* node, QTreeWidgetItem* target, bool leftOfText = false)
    {
        bool accepted = false;
        // The tree's RunDrag hook is swapped for a lambda that feeds events synchronously; it
        // captures locals by reference, which is why it is cleared again before returning.
        Tree().RunDrag = [&](QDrag& drag) { accepted = DropOn(*drag.mimeData(), target, leftOfText); };
        Tree().DragNode(node);
        Tree().RunDrag = nullptr;
        return accepted;
    }
};

// With General selected only the add and expand/collapse-all actions are on; insert, rename,
// delete and the per-node expand/collapse are off.
TEST_F(FolderTreeTest, AFirstStartShowsGeneralAloneSelectedAndAnEmptyList)
{
    Start();
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    QTreeWidgetItem* general = Tree().FirstNode();
    EXPECT_EQ(general->text(0), "General");
    EXPECT_EQ(Tree().currentItem(), general);
    EXPECT_EQ(TFolderTree::FolderId(general), Cat().CurrentFolderId());
    EXPECT_EQ(Grid().model()->rowCount(), 0);
    EXPECT_FALSE(Tree().LabelEditing());
    const TMainActions& a = Actions();
    for (QAction* on : {a.AddNode1, a.AddChildNode1, a.ExpandAll1, a.CollapseAll1}) EXPECT_TRUE(on->isEnabled());
    for (QAction* off : {a.InsertNode1, a.RenameNode1, a.DeleteNode1, a.ExpandNode1, a.CollapseNode1})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_EQ(Tree().indentation(), 20);
    Stop();
    // Stop writes Tree.ini, which then holds the single General node.
    EXPECT_EQ(LoadTreeFile(home_.File("Tree.ini")).Nodes.size(), 1u);
}

TEST_F(FolderTreeTest, ATreeOfThreeLevelsComesBackUnchangedAtTheNextStart)
{
    Start();
    BuildSample();
    Select("Clients/2006");
    // A name starting with '#' must not be read back as a level marker, since Tree.ini writes
    // levels as leading '#' characters.
    AddFolder(Actions().AddNode1, "#hash first");
    // Two nodes are collapsed so that the restart also checks that expansion state comes back.
    Node("Clients/Archive")->setExpanded(false);
    Node("Clients/2006")->setExpanded(false);
    EXPECT_EQ(Names(), (QStringList{"General", "Clients", ".2006", "..Q1", ".Archive", ".#hash first", "Private"}));
    const std::vector<TTreeNodeRecord> before = Tree().Records();
    for (const TTreeNodeRecord& r : before) EXPECT_EQ(FolderName(r.FolderId), r.Name) << "each node has its row";
    Restart();
    ExpectTree(before, /*expandedToo=*/true);
    // After a restart the first node is current, whatever was selected before.
    EXPECT_EQ(Tree().currentItem(), Tree().FirstNode());
}

TEST_F(FolderTreeTest, GeneralCanNeitherBeRenamedNorDeletedNorMovedNorTakeAFolder)
{
    Start();
    BuildSample();
    Select("Private");
    // Private is renamed to "General", giving a second top-level node with that name.
    AddFolder(Actions().RenameNode1, "General");  // a user's own "General"
    EXPECT_EQ(Names().last(), "General");
    // Both the real General and the renamed third node refuse rename and delete with the same two
    // messages, so the rule follows the name.
    for (QTreeWidgetItem* node : {Tree().FirstNode(), Tree().topLevelItem(2)}) {
        Tree().setCurrentItem(node);
        prompts_.Shown.clear();
        Control().RenameNode();
        Control().DeleteNode();
        EXPECT_EQ(prompts_.Messages(),
                  (QStringList{"General folder can not be renamed", "General folder can not be deleted"}));
        EXPECT_EQ(NameEditor(), nullptr);
        EXPECT_EQ(Tree().topLevelItemCount(), 3);
    }
    Tree().setCurrentItem(Tree().FirstNode());
    EXPECT_FALSE(Actions().RenameNode1->isEnabled());
    EXPECT_FALSE(Actions().DeleteNode1->isEnabled());
    EXPECT_FALSE(Actions().InsertNode1->isEnabled());
    Tree().setCurrentItem(Node("Clients"));
    EXPECT_TRUE(Actions().RenameNode1->isEnabled());

    EXPECT_FALSE(DragFolder(Tree().FirstNode(), Node("Clients"))) << "General is not moved";
    EXPECT_FALSE(DragFolder(Node("Clients/Archive"), Tree().FirstNode())) << "no folder goes into General";
    QMimeData recordings;
    recordings.setData(kRecordingsDragFormat, "x");
    // Recordings, unlike folders, are accepted on General.
    EXPECT_TRUE(Tree().AcceptsDrop(&recordings, Tree().FirstNode())) << "recordings may go to General";
    EXPECT_EQ(Names(), (QStringList{"General", "Clients", ".2006", "..Q1", ".Archive", "General"}));
}

TEST_F(FolderTreeTest, DeletingAFolderTakesItsSubFoldersRecordingsAndFilesAfterOneConfirmation)
{
    Start();
    BuildSample();
    Select("General");
    // One recording with its file stays in General to prove deletion does not reach beyond the
    // chosen branch.
    const QString kept = AddWithFile("general call");
    const QString keptFile = Wav(Cat().CurrentFileName);
    QStringList files;
    for (const char* path : {"Clients", "Clients/2006", "Clients/2006/Q1", "Clients/Archive"}) {
        Select(path);
        for (int i = 0; i < 2; ++i) {
            AddWithFile(QString(path) + " call");
            files << Wav(Cat().CurrentFileName);
        }
    }
    Select("Clients/2006");
    const int foldersBefore = Cat().Folders().RecordCount();

    // Declining the single confirmation leaves the branch and all folder rows in place.
    prompts_.ConfirmAnswers = {false};
    Control().DeleteNode();
    EXPECT_TRUE(Node("Clients/2006/Q1"));
    EXPECT_EQ(Cat().Folders().RecordCount(), foldersBefore);

    Select("Clients");
    prompts_.Shown.clear();
    prompts_.ConfirmAnswers = {true};
    Control().DeleteNode();
    // One confirmation covers the whole branch; no prompt appears for each sub-folder.
    EXPECT_EQ(prompts_.Shown, QStringList{"confirm: Delete node? All of your files will be deleted \n"
                                          "All of child nodes and files if existing will be also deleted"});
    EXPECT_EQ(Names(), (QStringList{"General", "Private"}));
    // Four rows go: Clients, 2006, Q1 and Archive.
    EXPECT_EQ(Cat().Folders().RecordCount(), foldersBefore - 4);
    for (const QString& f : files) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFile::exists(keptFile));
    EXPECT_FALSE(Control().DeletingFolder);
    // Deleting writes Tree.ini at once instead of waiting for an idle moment.
    EXPECT_EQ(LoadTreeFile(home_.File("Tree.ini")).Nodes.size(), 2u) << "the tree is saved at once";
    Restart();
    Select("General");
    ASSERT_EQ(Cat().Recordings().RecordCount(), 1);
    EXPECT_EQ(Cat().Recordings().FieldText("Id"), kept);
    Stop();
    // After Stop the database file is opened directly under its own connection name to count rows
    // outside the catalogue.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "count");
    db.setDatabaseName(home_.File("Recordings.d"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT count(*) FROM Recordings") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1) << "no row of the deleted folders is left";
    // The query and the handle are released before removeDatabase, since Qt warns when a
    // connection is removed while still in use.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("count");
}

TEST_F(FolderTreeTest, TheNameEditStoresAConfirmedNameAndTheIdleMomentSavesTheTree)
{
    Start();
    // The false argument cancels the edit, leaving an unnamed node whose folder row also has an
    // empty name and no pending save.
    QTreeWidgetItem* unnamed = AddFolder(Actions().AddNode1, "typed", false);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->text(0), "") << "a cancelled edit leaves an empty name";
    EXPECT_EQ(FolderName(TFolderTree::FolderId(unnamed)), "");
    EXPECT_FALSE(window_->TreeSavePending);
    EXPECT_FALSE(Tree().LabelEditing());

    AddFolder(Actions().RenameNode1, "Clients");
    EXPECT_EQ(unnamed->text(0), "Clients");
    EXPECT_EQ(FolderName(TFolderTree::FolderId(unnamed)), "Clients");
    // A confirmed name marks the tree as needing a save instead of writing it at once.
    EXPECT_TRUE(window_->TreeSavePending);
    EXPECT_FALSE(Tree().LabelEditing());
    // Ordinary folders use image 1; General uses image 0, as checked in the import test.
    EXPECT_EQ(TFolderTree::ImageIndex(unnamed), 1);

    // The idle save only runs once startup is flagged complete; the flag is reset afterwards so it
    // does not carry into other tests.
    StartupComplete = true;
    QEventLoop idle;  // the loop blocks, and the shell's idle hook saves the tree
    // The timer ends the blocking loop after 50 ms, giving the idle hook its chance to run.
    QTimer::singleShot(50, &idle, &QEventLoop::quit);
    idle.exec();
    QCoreApplication::processEvents();
    StartupComplete = false;
    EXPECT_FALSE(window_->TreeSavePending);
    const TTreeFileContents saved = LoadTreeFile(home_.File("Tree.ini"));
    ASSERT_EQ(saved.Nodes.size(), 2u);
    EXPECT_EQ(saved.Nodes[1].Name, "Clients");
}

TEST_F(FolderTreeTest, NewFoldersGoWhereTheirActionPutsThem)
{
    Start();
    BuildSample();
    Select("Clients/Archive");
    // Insert places the new folder just before the selected one, among its siblings.
    AddFolder(Actions().InsertNode1, "Before archive");
    Tree().collapseAll();
    Select("Clients");
    // Adding a child to a collapsed node places it last and expands that node and everything below
    // it.
    AddFolder(Actions().AddChildNode1, "Last child");
    EXPECT_EQ(Names(), (QStringList{"General", "Clients", ".2006", "..Q1", ".Before archive", ".Archive",
                                    ".Last child", "Private"}));
    EXPECT_TRUE(Node("Clients/2006")->isExpanded()) << "the node and everything below it is expanded";
    // With nothing selected, Insert appends the folder at the end of the top level.
    Tree().setCurrentItem(nullptr);
    AddFolder(Actions().InsertNode1, "At the end");
    EXPECT_EQ(Names().last(), "At the end");
}

TEST_F(FolderTreeTest, ExpandAndCollapseFollowTheSelectedNode)
{
    Start();
    BuildSample();
    Select("Clients");
    Node("Clients")->setExpanded(true);
    // Expand and collapse are each enabled only when they would change the selected node; Private
    // has no children, so both are off.
    EXPECT_FALSE(Actions().ExpandNode1->isEnabled());
    EXPECT_TRUE(Actions().CollapseNode1->isEnabled());
    Actions().CollapseNode1->trigger();
    EXPECT_FALSE(Node("Clients")->isExpanded());
    EXPECT_TRUE(Actions().ExpandNode1->isEnabled());
    EXPECT_FALSE(Actions().CollapseNode1->isEnabled());
    Select("Private");
    EXPECT_FALSE(Actions().ExpandNode1->isEnabled());
    EXPECT_FALSE(Actions().CollapseNode1->isEnabled());
    Actions().ExpandAll1->trigger();
    // Only nodes with children are checked, since an empty node cannot show as expanded.
    for (QTreeWidgetItem* n : Tree().Nodes()) {
        if (n->childCount()) {
            EXPECT_TRUE(n->isExpanded());
        }
    }
    Actions().CollapseAll1->trigger();
    for (QTreeWidgetItem* n : Tree().Nodes()) EXPECT_FALSE(n->isExpanded());
}

TEST_F(FolderTreeTest, AFolderDraggedOntoAnotherGoesBeforeItOrBecomesItsFirstChild)
{
    Start();
    BuildSample();
    Tree().expandAll();
    // A folder may not be dropped into its own sub-folder or onto itself.
    EXPECT_FALSE(DragFolder(Node("Clients"), Node("Clients/2006/Q1"))) << "not into its own sub-folder";
    EXPECT_FALSE(DragFolder(Node("Clients"), Node("Clients"))) << "not onto itself";

    // 2006 is collapsed first so the move can be checked to keep its state.
    Node("Clients/2006")->setExpanded(false);
    ASSERT_TRUE(DragFolder(Node("Clients/2006"), Node("Private")));
    EXPECT_EQ(Names(), (QStringList{"General", "Clients", ".Archive", "Private", ".2006", "..Q1"}));
    EXPECT_TRUE(Node("Private")->isExpanded());
    EXPECT_FALSE(Node("Private/2006")->isExpanded()) << "a moved folder keeps its state";
    // The drop target becomes current, and the catalogue's current folder follows it.
    EXPECT_EQ(Tree().currentItem(), Node("Private"));
    EXPECT_EQ(Cat().CurrentFolderId(), TFolderTree::FolderId(Node("Private")));

    // Dropped left of Archive's text, Q1 lands before Archive as a child of Clients.
    ASSERT_TRUE(DragFolder(Node("Private/2006/Q1"), Node("Clients/Archive"), true));
    EXPECT_EQ(Names(), (QStringList{"General", "Clients", ".Q1", ".Archive", "Private", ".2006"}));
    Restart();
    EXPECT_EQ(Names(), (QStringList{"General", "Clients", ".Q1", ".Archive", "Private", ".2006"}));
}

TEST_F(FolderTreeTest, RecordingsDroppedOnAFolderMoveThere)
{
    Start();
    BuildSample();
    Select("General");
    const QString a = Add("A");
    const QString b = Add("B");
    Add("C");
    // Moving to the first row makes A current, while B is marked separately; C is neither.
    Cat().Recordings().First();
    Cat().SelectedIds.Add(b);
    Grid().DragArmed = true;
    QTreeWidgetItem* target = Node("Private");
    bool accepted = false;
    Grid().RunDrag = [&](QDrag& drag) { accepted = DropOn(*drag.mimeData(), target); };
    const QRect row = Grid().visualRect(Grid().model()->index(0, 1));
    // A shift press on row 0 followed by a 25-pixel move starts the grid's drag, which the RunDrag
    // hook turns into a drop on Private.
    QTest::mousePress(Grid().viewport(), Qt::LeftButton, Qt::ShiftModifier, row.center());
    QTest::mouseMove(Grid().viewport(), row.center() + QPoint(25, 0));
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(Grid().DragArmed);
    // Only C stays; A and B arrive in Private in their original order.
    EXPECT_EQ(Cat().Recordings().RecordCount(), 1) << "A and the marked B went";
    Select("Private");
    QStringList ids;
    for (int i = 0; i < Cat().Recordings().RecordCount(); ++i) ids << Cat().Recordings().Value(i, 0).toString();
    EXPECT_EQ(ids, (QStringList{a, b}));
}

TEST_F(FolderTreeTest, AnOldTreeTextIsImportedOnceAndItsNodesFindTheirFolders)
{
    {
        // The catalogue is opened alone, two folder rows are added, and the reset closes it before
        // the window starts.
        Open();
        TCatalogueTable& f = Cat().Folders();
        for (const char* name : {"Clients", "2006"}) {
            f.Append();
            f.SetFieldValue("FolderID", f.NewKey());
            f.SetFieldValue("FolderName", name);
            f.Post();
        }
        catalogue_.reset();
    }
    // Old tree format: one name per CRLF line, tabs for levels; "Lost folder" has no row of its
    // own.
    home_.Write("Tree.d", "General\r\nClients\r\n\t2006\r\n\tLost folder\r\n");
    Start();
    // The old file is removed after import, so the import happens only once.
    EXPECT_FALSE(QFile::exists(home_.File("Tree.d")));
    EXPECT_EQ(Names(), (QStringList{"General", "Clients", ".2006", ".Lost folder"}));
    for (QTreeWidgetItem* n : Tree().Nodes()) {
        EXPECT_EQ(FolderName(TFolderTree::FolderId(n)), n->text(0));
        if (n->childCount()) {
            EXPECT_TRUE(n->isExpanded());
        }
    }
    EXPECT_EQ(TFolderTree::ImageIndex(Tree().FirstNode()), 0);
    // The lost folder is given a new row instead of being dropped from the tree.
    EXPECT_EQ(Cat().Folders().RecordCount(), 4) << "the lost folder got a row of its own";
    EXPECT_EQ(LoadTreeFile(home_.File("Tree.ini")).Nodes.size(), 4u) << "written before Tree.d went";
}

TEST_F(FolderTreeTest, ABrokenTreeFileShowsWhatCameBeforeTheBreak)
{
    Start();
    // General's identifier is read from a normal start so the handwritten file can name it.
    const QString general = TFolderTree::FolderId(Tree().FirstNode());
    Stop();
    // Node2 jumps from one '#' to three, which breaks the file; the Folders section only names
    // Node0.
    home_.Write("Tree.ini", ("[Tree]\r\nNode0=General\r\nNode1=#Child\r\nNode2=###Deep\r\n[Folders]\r\nNode0=" +
                             general + "\r\n")
                                .toUtf8());
    Start();
    // Nodes before the break are kept, and one error message is shown.
    EXPECT_EQ(Names(), (QStringList{"General", ".Child"}));
    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_TRUE(prompts_.Messages()[0].startsWith("Error loading the folder tree"));
    EXPECT_EQ(TFolderTree::FolderId(Node("General/Child")), "") << "no Folders key: no identifier";
}

TEST_F(FolderTreeTest, AFoldersTableMadeAfreshIsRebuiltFromTheTreeFileWithEveryRecording)
{
    Start();
    BuildSample();
    const std::pair<const char*, const char*> calls[] = {
        {"General", "in General"}, {"Clients/2006/Q1", "in Q1"}, {"Private", "in Private"}};
    for (const auto& [folder, comment] : calls) {
        Select(folder);
        Add(comment);
    }
    const std::vector<TTreeNodeRecord> before = Tree().Records();
    Stop();
    // The Folders table is lost two ways, deleted or overwritten with non-table bytes, and each
    // must rebuild the same way.
    for (const char* lost : {"remove", "damage"}) {
        SCOPED_TRACE(lost);
        if (lost == std::string("remove")) QFile::remove(home_.File("Folders.d"));
        else home_.Write("Folders.d", "no longer a table");
        Start();
        // Names, order and identifiers come back from Tree.ini; expansion is not compared here.
        ExpectTree(before, /*expandedToo=*/false);
        // One row for each of the six nodes.
        EXPECT_EQ(Cat().Folders().RecordCount(), 6);
        EXPECT_EQ(Tree().currentItem(), Tree().FirstNode());
        EXPECT_EQ(Cat().CurrentFolderId(), TFolderTree::FolderId(Tree().FirstNode()));
        for (const auto& [folder, comment] : calls) {
            Select(folder);
            // Each recording is found again under its old folder, so the rebuilt rows keep their
            // identifiers.
            ASSERT_EQ(Cat().Recordings().RecordCount(), 1) << folder;
            EXPECT_EQ(Cat().Recordings().FieldText("Comment"), comment);
        }
        Stop();
    }
    EXPECT_EQ(LoadTreeFile(home_.File("Tree.ini")).Nodes.size(), 6u);
}

TEST_F(FolderTreeTest, RecordingsWhoseFolderIsGoneAreShownInOneFolderMadeForThem)
{
    Start();
    BuildSample();
    for (const char* folder : {"General", "Clients/Archive", "Private"}) {
        Select(folder);
        Add(folder);
    }
    Stop();
    // With both Folders.d and Tree.ini gone, the recordings keep identifiers that no folder has.
    QFile::remove(home_.File("Folders.d"));
    QFile::remove(home_.File("Tree.ini"));
    // Two starts check that the second one neither adds a second recovery folder nor loses its
    // contents.
    for (int start = 0; start < 2; ++start) {
        Start();
        EXPECT_EQ(Names(), (QStringList{"General", "Recovered recordings"})) << "start " << start;
        EXPECT_EQ(Tree().currentItem(), Tree().FirstNode());
        // General is new, so none of the old recordings point at it.
        EXPECT_EQ(Cat().Recordings().RecordCount(), 0) << "General is a new folder";
        Select("Recovered recordings");
        QStringList comments;
        for (int i = 0; i < Cat().Recordings().RecordCount(); ++i)
            comments << Cat().Recordings().Value(i, Cat().Recordings().FieldIndex("Comment")).toString();
        EXPECT_EQ(comments, (QStringList{"General", "Clients/Archive", "Private"}));
        Stop();
    }
}

TEST_F(FolderTreeTest, AFolderTheTreeFileLacksGetsANodeOfItsOwn)
{
    Start();
    BuildSample();
    Select("Clients/2006/Q1");
    Add("in Q1");
    Stop();
    // Only Tree.ini is removed; the Folders rows survive, and each becomes a top-level node (no
    // dots in the names).
    QFile::remove(home_.File("Tree.ini"));
    Start();
    EXPECT_EQ(Names(), (QStringList{"General", "Clients", "2006", "Q1", "Archive", "Private"}));
    Select("Q1");
    EXPECT_EQ(Cat().Recordings().RecordCount(), 1);
}

}  // namespace

TEST_F(FolderTreeTest, KeepInThePopUpMarksAFolderWithEverythingBelowItAndIsSavedAtOnce)
{
    Start();
    BuildSample();
    QAction* keep = Control().KeepNode1;
    EXPECT_TRUE(Control().PopupMenu()->actions().contains(keep));
    Select("Clients");
    EXPECT_FALSE(keep->isChecked());
    // Keep marks the selected folder and everything below it; KeptFolderIds lists them in tree
    // order.
    keep->trigger();
    EXPECT_TRUE(keep->isChecked());
    QStringList expected;
    for (const char* path : {"Clients", "Clients/2006", "Clients/2006/Q1", "Clients/Archive"})
        expected << TFolderTree::FolderId(Node(path));
    EXPECT_EQ(Tree().KeptFolderIds(), expected);
    // Below a kept folder the mark shows, but is released only where it was set.
    Select("Clients/2006");
    EXPECT_TRUE(keep->isChecked());
    // Below a kept folder the action shows checked but disabled; it can be released only on the
    // folder where it was set.
    EXPECT_FALSE(keep->isEnabled());
    Select("Private");
    EXPECT_FALSE(keep->isChecked());
    EXPECT_TRUE(keep->isEnabled());

    // On disk before any idle moment or close.
    const TTreeFileContents saved = LoadTreeFile(home_.File("Tree.ini"));
    ASSERT_EQ(saved.Nodes.size(), 6u);
    EXPECT_TRUE(saved.Nodes[1].Keep);
    // Only the node where Keep was set carries the flag in the file; its children are counted as
    // kept again after the restart.
    EXPECT_FALSE(saved.Nodes[2].Keep);
    Restart();
    EXPECT_EQ(Tree().KeptFolderIds(), expected);

    Select("Clients");
    // Triggering on Clients again releases the whole branch.
    Control().KeepNode1->trigger();
    EXPECT_TRUE(Tree().KeptFolderIds().isEmpty());
}
