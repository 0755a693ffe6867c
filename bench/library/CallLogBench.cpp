// The call log of 100,000 calls in 50 folders, written as CSV: the work of
// `qvr --export-calls FILE` (catalogue opened, rows read, CSV made, file
// written whole). Goal on the reference machine: under 2 s.

#include "audio/WaveFormat.h"
#include "library/catalogue/CallLog.h"
#include "library/catalogue/Catalogue.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qvr;

namespace {

// 100,000 calls spread over 50 folders, 2,000 in each.
constexpr int kCalls = 100000;
constexpr int kCallFolders = 50;

// Creates the catalogue the export reads and points the globals at its settings. main clears them
// after the run.
struct TCallLogHome {
    QTemporaryDir dir;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TfmSettings> settings;

    TCallLogHome()
    {
        QDir::setCurrent(dir.path());
        AppDir = dir.path();
        ini = std::make_unique<TIniFile>(AppFile(QStringLiteral("qvr.ini")));
        IniFile = ini.get();
        settings = std::make_unique<TfmSettings>(FormatDescription);
        fmSettings = settings.get();
        TCatalogue c;
        c.OpenCatalogue();
        QStringList folders{c.CurrentFolderId()};
        TCatalogueTable& f = c.Folders();
        for (int i = 1; i < kCallFolders; ++i) {
            f.Append();
            folders << f.NewKey();
            f.SetFieldValue(QStringLiteral("FolderID"), folders.last());
            f.SetFieldValue(QStringLiteral("FolderName"), QStringLiteral("Clients, %1").arg(i));
            f.Post();
        }
        // The folders table is saved before the recordings are written.
        c.SaveTable(f);
        TCatalogueTable& r = c.Recordings();
        TCatalogueBatch batch(r);
        QDateTime start(QDate(2004, 1, 1), QTime(8, 0, 0));
        for (int i = 0; i < kCalls; ++i) {
            // The time advances before the first row, so rows start at 08:30 and fall 30 minutes
            // apart.
            start = start.addSecs(1800);
            // Names with commas and quotes, as callers' names have them.
            const QString comment = i % 3 == 0 ? QStringLiteral(" ")
                                                : QStringLiteral("0%1 \"SMITH, JOHN\" %2").arg(5550000 + i).arg(i);
            r.Append();
            // Ids are written as c0 through c99999 instead of coming from NewKey.
            r.SetFieldValue(QStringLiteral("Id"), QStringLiteral("c%1").arg(i));
            r.SetFieldValue(QStringLiteral("Channel"), 1);
            r.SetFieldValue(QStringLiteral("DateS"), start.date().toString(QStringLiteral("dd.MM.yyyy")));
            r.SetFieldValue(QStringLiteral("TimeS"), start.time().toString(QStringLiteral("HH:mm:ss")));
            r.SetFieldValue(QStringLiteral("FileStamp"), start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            r.SetFieldValue(QStringLiteral("Duration"), QStringLiteral("02:15"));
            r.SetFieldValue(QStringLiteral("Comment"), comment);
            r.SetFieldValue(QStringLiteral("FolderID"), folders[i % kCallFolders]);
            r.Post();
        }
        batch.Commit();
    }
};

TCallLogHome* callLogHome = nullptr;

void BM_ExportCallLog(benchmark::State& state)
{
    const QString target = callLogHome->dir.filePath(QStringLiteral("calls.csv"));
    const TBookLookup book = [](const QString& number) {
        return number.endsWith(QLatin1Char('7')) ? QStringLiteral("Jane Doe") : QString();
    };
    for (auto _ : state) {
        TCatalogue c;
        c.OpenCatalogue();
        // Each iteration reopens the catalogue, reads the rows, builds the CSV with the book, and
        // writes the file. A non-empty error text marks the run as failed.
        const QString error = WriteCallLog(target, CallLogCsv(CallLogRows(c), book));
        if (!error.isEmpty()) state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = kCalls;
    // The size of the file written by the last iteration, in megabytes.
    state.counters["MB"] = QFileInfo(target).size() / 1e6;
}

BENCHMARK(BM_ExportCallLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings take the desktop's font.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Built after the arguments are checked, so unknown arguments end the program before 100,000
    // rows are made.
    TCallLogHome data;
    callLogHome = &data;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fmSettings = nullptr;
    IniFile = nullptr;
    return 0;
}
