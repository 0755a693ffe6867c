// The catalogue at scale: 100,000 recordings in 50 folders (one folder of
// 20,000, the others about 1,630 each). Goals on the reference machine:
// opening and first display of the largest folder under 1 s, adding a
// recording under 20 ms, switching folders under 100 ms, searching a
// folder's comments under 200 ms.

#include "app/LibraryWiring.h"
#include "app/shell/MainActions.h"
#include "app/shell/MainWindow.h"
#include "audio/WaveFormat.h"
#include "library/RecordingsLibrary.h"
#include "library/catalogue/Catalogue.h"
#include "library/list/CommentSearch.h"
#include "library/list/RecordingGrid.h"
#include "library/list/RecordingList.h"
#include "library/tree/FolderTree.h"
#include "library/tree/TreeFile.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace qvr;

namespace {

// kLargest rows go to folder 1. The remaining 80,000 are spread over the other new folders.
constexpr int kRecordings = 100000;
constexpr int kFolders = 50;
constexpr int kLargest = 20000;

// Owns the objects the globals point to and generates the catalogue and Tree.ini once for all
// cases.
struct TBenchHome {
    QTemporaryDir dir;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TfmSettings> settings;
    QStringList folderIds;  // [0] is General, [1] the largest folder

    TBenchHome()
    {
        // Both the current directory and AppDir point into the temporary directory, so every file
        // the cases open lands there.
        QDir::setCurrent(dir.path());
        AppDir = dir.path();
        ini = std::make_unique<TIniFile>(AppFile(QStringLiteral("qvr.ini")));
        IniFile = ini.get();
        settings = std::make_unique<TfmSettings>(FormatDescription);
        fmSettings = settings.get();
        Generate();
    }

    void Generate()
    {
        QElapsedTimer t;
        t.start();
        TCatalogue c;
        c.OpenCatalogue();
        folderIds << c.CurrentFolderId();
        // The folders are added in order, so folderIds[i] is named "Folder i".
        TCatalogueTable& f = c.Folders();
        for (int i = 1; i < kFolders; ++i) {
            f.Append();
            const QString id = f.NewKey();
            f.SetFieldValue(QStringLiteral("FolderID"), id);
            f.SetFieldValue(QStringLiteral("FolderName"), QStringLiteral("Folder %1").arg(i));
            f.Post();
            folderIds << id;
        }
        TCatalogueTable& r = c.Recordings();
        QDateTime start(QDate(2004, 1, 1), QTime(8, 0, 0));
        // The batch covers all 100,000 appends and is committed once.
        TCatalogueBatch batch(r);
        for (int i = 0; i < kRecordings; ++i) {
            // The largest folder first, then the others in turn.
            const int folder = i < kLargest ? 1 : 2 + (i - kLargest) % (kFolders - 2);
            const QString comment =
                i % 3 ? QStringLiteral("0%1").arg(200000000 + i * 7) : QStringLiteral("Caller %1").arg(i);
            r.Append();
            r.SetFieldValue(QStringLiteral("Id"), r.NewKey());
            r.SetFieldValue(QStringLiteral("Channel"), 1);
            r.SetFieldValue(QStringLiteral("DateS"), start.date().toString(QStringLiteral("dd.MM.yyyy")));
            r.SetFieldValue(QStringLiteral("TimeS"), start.time().toString(QStringLiteral("HH:mm:ss")));
            r.SetFieldValue(QStringLiteral("FileStamp"), start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            r.SetFieldValue(QStringLiteral("Duration"), QStringLiteral("02:15"));
            r.SetFieldValue(QStringLiteral("Comment"), comment);
            r.SetFieldValue(QStringLiteral("FolderID"), folderIds[folder]);
            r.Post();
            start = start.addSecs(937);
        }
        batch.Commit();
        std::vector<TTreeNodeRecord> tree;
        // General, then two folders with 24 sub-folders each.
        for (int i = 0; i < kFolders; ++i) {
            // Indexes 0, 1 and 26 are top-level nodes. Indexes 2 to 25 follow node 1 at level 1,
            // and 27 to 49 follow node 26.
            const int level = i == 0 || i == 1 || i == 26 ? 0 : 1;
            const QString name = i == 0 ? QStringLiteral("General") : QStringLiteral("Folder %1").arg(i);
            tree.push_back({level, name, folderIds[i], true});
        }
        // Tree.ini is written here and read by the main-window case.
        SaveTreeFile(AppFile(QStringLiteral("Tree.ini")), tree);
        std::fprintf(stderr, "generated %d recordings in %d folders in %lld ms\n", kRecordings, kFolders,
                     static_cast<long long>(t.elapsed()));
    }
};

TBenchHome* home = nullptr;

// A grid on the catalogue, painted once.
struct TShownList {
    TRecordingGrid grid;
    explicit TShownList(TCatalogue& c) : grid(c)
    {
        grid.resize(480, 360);
        grid.show();
    }
    void Paint() { grid.grab(); }
};

void BM_OpenAndShowLargestFolder(benchmark::State& state)
{
    for (auto _ : state) {
        // The catalogue and list are held by pointer so they can be destroyed while timing is
        // paused.
        auto c = std::make_unique<TCatalogue>();
        c->OpenCatalogue();
        c->LocateFolder(home->folderIds[1]);
        auto list = std::make_unique<TShownList>(*c);
        list->Paint();
        // DoNotOptimize on the row count keeps the timed open and paint from being optimized away.
        benchmark::DoNotOptimize(c->Recordings().RecordCount());
        state.PauseTiming();
        list.reset();
        c.reset();
        state.ResumeTiming();
    }
}

// The whole main window: catalogue, folder tree from Tree.ini, the list;
// then the largest folder is chosen in the tree and painted.
void BM_StartMainWindowAndShowLargestFolder(benchmark::State& state)
{
    for (auto _ : state) {
        // The window, library and wiring are rebuilt on every iteration, so each timing covers a
        // full start.
        auto window = std::make_unique<TfmQvr>(AppDir, QString());
        auto library = std::make_unique<TRecordingsLibrary>(window->pnlTree, window->pnlList, window->Actions,
                                                            window->Actions);
        auto wiring = std::make_unique<TLibraryWiring>(*window, *library);
        library->ApplySettings(*IniFile);
        window->show();
        TFolderTree& tree = library->Tree();
        // The largest folder is chosen in the tree, as a user would choose it.
        for (QTreeWidgetItem* node : tree.Nodes()) {
            if (TFolderTree::FolderId(node) == home->folderIds[1]) tree.setCurrentItem(node);
        }
        window->grab();
        benchmark::DoNotOptimize(library->Catalogue().Recordings().RecordCount());
        state.PauseTiming();
        wiring.reset();
        library.reset();
        window.reset();
        // Puts the global IniFile back to the bench's own file before the next iteration, whatever
        // teardown left in it.
        IniFile = home->ini.get();
        state.ResumeTiming();
    }
}

void BM_AddRecording(benchmark::State& state)
{
    TCatalogue c;
    c.OpenCatalogue();
    c.LocateFolder(home->folderIds[1]);
    TShownList list(c);
    list.Paint();
    QDateTime start(QDate(2010, 1, 1), QTime(8, 0, 0));
    // Each iteration adds one more row to folder 1 while it is shown, so the folder grows as the
    // run goes on.
    for (auto _ : state) {
        c.AddRecording(start, 75, QStringLiteral("0123 456789"));
        start = start.addSecs(600);
    }
    // The row count of folder 1 after all the additions.
    state.counters["rows"] = c.Recordings().RecordCount();
}

void SwitchFolder(benchmark::State& state, int from, int to)
{
    TCatalogue c;
    c.OpenCatalogue();
    TShownList list(c);
    for (auto _ : state) {
        // The untimed half shows the source folder. Each timed half is a real switch to the target
        // folder and its paint.
        state.PauseTiming();
        c.LocateFolder(home->folderIds[from]);
        list.Paint();
        state.ResumeTiming();
        c.LocateFolder(home->folderIds[to]);
        list.Paint();
    }
    state.counters["rows"] = c.Recordings().RecordCount();
}

void BM_SwitchToARegularFolder(benchmark::State& state)
{
    // From the largest folder to folder 7, which holds 1,667 rows.
    SwitchFolder(state, 1, 7);
}

void BM_SwitchToTheLargestFolder(benchmark::State& state)
{
    // The reverse case: from folder 7 to the 20,000 rows of folder 1.
    SwitchFolder(state, 7, 1);
}

void BM_SearchCommentsOfTheLargestFolder(benchmark::State& state)
{
    TCatalogue c;
    c.OpenCatalogue();
    c.LocateFolder(home->folderIds[1]);
    TShownList list(c);
    TCommentSearch search(c.Recordings());
    for (auto _ : state) {
        // No comment holds the text: the whole folder is walked.
        search.Start();
        // Comments are only numbers or "Caller i", so nothing matches "smith".
        const bool found = search.FindNext(QStringLiteral("smith"), false);
        list.Paint();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = c.Recordings().RecordCount();
}

// Not a goal, a check that marking a whole large folder stays usable:
// "Select all" and "Move to..." of its 20,000 rows into another folder.
void BM_MoveAllOfTheLargestFolder(benchmark::State& state)
{
    TCatalogue c;
    c.OpenCatalogue();
    QWidget owner;
    QMenuBar bar(&owner);
    TMainActions actions;
    // The menus are built so the actions the list takes are populated.
    BuildMainMenus(&owner, &bar, actions);
    QWidget panel;
    panel.setLayout(new QVBoxLayout);
    // The list is placed inside a panel, and the panel is shown so the whole panel can be grabbed
    // after each move.
    TRecordingList list(c, actions, &panel);
    panel.resize(480, 360);
    panel.show();
    int from = 1;
    int to = 7;
    for (auto _ : state) {
        state.PauseTiming();
        c.LocateFolder(home->folderIds[from]);
        state.ResumeTiming();
        list.SelectAll();
        list.MoveRecordings(home->folderIds[to]);
        panel.grab();
        // Swapping the folders sends the rows back on the next iteration. The first iteration
        // moves 20,000 rows, and later ones move the rows of both folders together.
        std::swap(from, to);
    }
}

// Fixed iteration counts keep these slow, data-changing cases short.
BENCHMARK(BM_OpenAndShowLargestFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StartMainWindowAndShowLargestFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AddRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_SwitchToARegularFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_SwitchToTheLargestFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_SearchCommentsOfTheLargestFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_MoveAllOfTheLargestFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Generated after the arguments are checked, so a bad argument exits early.
    TBenchHome data;
    home = &data;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fmSettings = nullptr;
    IniFile = nullptr;
    return 0;
}
