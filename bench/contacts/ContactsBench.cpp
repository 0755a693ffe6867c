// The phone book at scale: 100,000 contacts, and a catalogue of 100,000
// recordings in five folders of 20,000 whose list shows the Caller column,
// looked up in the book for each row shown. Goals on the reference machine:
// a lookup under 1 ms per number; switching folders with the Caller column
// under 100 ms (measured beside the same switch without it).

#include "audio/WaveFormat.h"
#include "contacts/CallerComment.h"
#include "contacts/PhoneBook.h"
#include "library/catalogue/Catalogue.h"
#include "library/list/CommentSearch.h"
#include "library/list/RecordingGrid.h"
#include "library/list/RecordingsModel.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace qvr;

namespace {

// Sizes of the book and the catalogue. kFolders splits the recordings evenly, 20,000 per folder.
constexpr int kContacts = 100000;
constexpr int kRecordings = 100000;
constexpr int kFolders = 5;

// The n-th contact's number, written as a vCard from a phone might.
QString BookNumber(int n)
{
    // The digits are 2,000,000,000 + 37n, which stays ten digits for every n up to 100,000 and is
    // split 3-3-4. For example, n = 1 gives 2000000037 and "+1 (200) 000-0037".
    const qint64 digits = 2000000000LL + n * 37LL;
    const QString d = QString::number(digits);
    return QStringLiteral("+1 (%1) %2-%3").arg(d.left(3), d.mid(3, 3), d.mid(6));
}

// The same number as caller ID gives it, or (odd n) one not in the book.
QString LineNumber(int n)
{
    // Even n give BookNumber(n)'s digits. Odd n give one more, e.g. 2000000038. That is never a
    // multiple of 37 above the base, so it can match no contact's digits.
    return QString::number(2000000000LL + n * 37LL + (n % 2));
}

// Owns the objects that the globals AppDir, IniFile and fmSettings point to. It must outlive every
// benchmark, and main clears the globals after the run.
struct TBenchHome {
    QTemporaryDir dir;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TfmSettings> settings;
    std::unique_ptr<TPhoneBook> book;
    QStringList folderIds;

    TBenchHome()
    {
        // Both the current directory and AppDir point into the temporary directory, so the book,
        // the ini file and the catalogue are all made there.
        QDir::setCurrent(dir.path());
        AppDir = dir.path();
        ini = std::make_unique<TIniFile>(AppFile(QStringLiteral("qvr.ini")));
        IniFile = ini.get();
        settings = std::make_unique<TfmSettings>(FormatDescription);
        fmSettings = settings.get();
        GenerateBook();
        GenerateCatalogue();
    }

    void GenerateBook()
    {
        QElapsedTimer t;
        t.start();
        QList<TContactCard> cards;
        cards.reserve(kContacts);
        for (int i = 0; i < kContacts; ++i)
            cards << TContactCard{QStringLiteral("Contact %1").arg(i), {BookNumber(i)}};
        // The book is loaded from its still-empty file, then every card goes in through one Import
        // call. The time is printed to stderr and kept out of the benchmark results.
        book = std::make_unique<TPhoneBook>(AppFile(TPhoneBook::kFileName));
        book->Load();
        const TImportCount added = book->Import(cards);
        std::fprintf(stderr, "imported %d contacts in one transaction in %lld ms\n", added.Contacts,
                     static_cast<long long>(t.elapsed()));
    }

    void GenerateCatalogue()
    {
        TCatalogue c;
        c.OpenCatalogue();
        // folderIds[0] is the catalogue's current folder. The new folders follow, so index i is
        // the i-th folder.
        folderIds << c.CurrentFolderId();
        TCatalogueTable& f = c.Folders();
        for (int i = 1; i < kFolders; ++i) {
            f.Append();
            folderIds << f.NewKey();
            f.SetFieldValue(QStringLiteral("FolderID"), folderIds.back());
            f.SetFieldValue(QStringLiteral("FolderName"), QStringLiteral("Calls %1").arg(i));
            f.Post();
        }
        TCatalogueTable& r = c.Recordings();
        QDateTime start(QDate(2004, 1, 1), QTime(8, 0, 0));
        // The batch spans all 100,000 appends and is committed once at the end.
        TCatalogueBatch batch(r);
        for (int i = 0; i < kRecordings; ++i) {
            r.Append();
            r.SetFieldValue(QStringLiteral("Id"), r.NewKey());
            r.SetFieldValue(QStringLiteral("Channel"), 1);
            r.SetFieldValue(QStringLiteral("DateS"), start.date().toString(QStringLiteral("dd.MM.yyyy")));
            r.SetFieldValue(QStringLiteral("TimeS"), start.time().toString(QStringLiteral("HH:mm:ss")));
            r.SetFieldValue(QStringLiteral("FileStamp"), start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            r.SetFieldValue(QStringLiteral("Duration"), QStringLiteral("02:15"));
            // The comment starts with LineNumber(i). So even rows carry a book number and odd rows
            // carry a number absent from the book.
            r.SetFieldValue(QStringLiteral("Comment"), LineNumber(i) + QStringLiteral(" CALLER %1").arg(i));
            r.SetFieldValue(QStringLiteral("FolderID"), folderIds[i % kFolders]);
            r.Post();
            // Rows are 937 s apart, so each has a distinct stamp.
            start = start.addSecs(937);
        }
        batch.Commit();
    }
};

TBenchHome* home = nullptr;

void BM_LookUpANumber(benchmark::State& state)
{
    int n = 0;
    int found = 0;
    for (auto _ : state) {
        // The step 7919 shares no factor with 100,000, so n visits every index before repeating.
        // found is averaged per iteration, giving the share of numbers found.
        found += home->book->Find(LineNumber(n)) != nullptr;
        n = (n + 7919) % kContacts;
    }
    state.counters["contacts"] = home->book->Count();
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

void BM_LoadTheBook(benchmark::State& state)
{
    for (auto _ : state) {
        TPhoneBook book(AppFile(TPhoneBook::kFileName));
        book.Load();
        benchmark::DoNotOptimize(book.Count());
    }
}

// A grid, with its Caller column shown or not, painted once.
struct TCallerList {
    TRecordingGrid grid;
    TCallerList(TCatalogue& c, bool callers) : grid(c)
    {
        if (callers) {
            grid.Model().SetCallerLookup([](const QString& comment) { return CallerOfComment(*home->book, comment); });
            grid.setColumnHidden(TRecordingsModel::kCaller, false);
        }
        grid.resize(640, 480);
        grid.show();
    }
    // grab renders the widget, which makes the visible rows paint, and their lookups run with
    // them.
    void Paint() { grid.grab(); }
};

void SwitchFolder(benchmark::State& state, bool callers)
{
    TCatalogue c;
    c.OpenCatalogue();
    TCallerList list(c, callers);
    // The untimed half goes to folder 1 and paints it. Every timed half is then a real switch from
    // folder 1 to folder 2.
    for (auto _ : state) {
        state.PauseTiming();
        c.LocateFolder(home->folderIds[1]);
        list.Paint();
        state.ResumeTiming();
        c.LocateFolder(home->folderIds[2]);
        list.Paint();
    }
    state.counters["rows"] = c.Recordings().RecordCount();
}

void BM_SwitchFolderWithCallers(benchmark::State& state)
{
    SwitchFolder(state, true);
}

void BM_SwitchFolderWithoutCallers(benchmark::State& state)
{
    SwitchFolder(state, false);
}

// Not a goal: a search by a contact's name walks the whole folder.
void BM_SearchTheFolderByCallerName(benchmark::State& state)
{
    TCatalogue c;
    c.OpenCatalogue();
    c.LocateFolder(home->folderIds[1]);
    TCommentSearch search(c.Recordings());
    // No contact has this name, so every row's caller is looked up and compared.
    search.CallerOf = [](const QString& comment) { return CallerOfComment(*home->book, comment); };
    for (auto _ : state) {
        search.Start();
        benchmark::DoNotOptimize(search.FindNext(QStringLiteral("nobody by this name"), false));
    }
    state.counters["rows"] = c.Recordings().RecordCount();
}

BENCHMARK(BM_LookUpANumber)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadTheBook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SwitchFolderWithCallers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_SwitchFolderWithoutCallers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_SearchTheFolderByCallerName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // A QT_QPA_PLATFORM value that is already set is kept. Otherwise the offscreen platform is
    // used, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The data is built after the arguments are checked, so a bad argument exits before 100,000
    // contacts are generated.
    TBenchHome data;
    home = &data;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The book is released while the globals still point at the settings.
    home->book.reset();
    fmSettings = nullptr;
    IniFile = nullptr;
    return 0;
}
