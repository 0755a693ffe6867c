// Helper for the kill test: opens the catalogue of the folder given as its
// argument and adds recordings (and now and then a folder) without end,
// printing each identifier once its row has been added.

#include "audio/WaveFormat.h"
#include "library/catalogue/Catalogue.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace qvr;
    QCoreApplication app(argc, argv);
    if (argc < 2 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) return 2;
    AppDir = QDir::currentPath();
    TIniFile ini(AppFile(QStringLiteral("qvr.ini")));
    IniFile = &ini;
    TfmSettings settings(FormatDescription);
    fmSettings = &settings;
    TCatalogue catalogue;
    catalogue.OpenCatalogue();
    const QDateTime start(QDate(2006, 12, 14), QTime(8, 0, 0));
    for (int i = 0;; ++i) {
        if (i % 5 == 4) {
            TCatalogueTable& f = catalogue.Folders();
            f.Append();
            f.SetFieldValue(QStringLiteral("FolderID"), f.NewKey());
            f.SetFieldValue(QStringLiteral("FolderName"), QStringLiteral("F%1").arg(i));
            f.Post();
            catalogue.SaveTable(f);
            std::printf("folder F%d\n", i);
        }
        catalogue.AddRecording(start.addSecs(i * 60), 30, QStringLiteral("row %1").arg(i));
        std::printf("row %d\n", i);
        std::fflush(stdout);
    }
}
