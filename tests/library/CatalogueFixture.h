#pragma once
// A program folder with its settings, a fixed clock, fixed date and time
// formats and scripted prompts: what every catalogue, tree and list test
// starts from.

#include "audio/WaveFormat.h"
#include "library/catalogue/Catalogue.h"
#include "library/catalogue/UserFormats.h"
#include "settings/SettingsStore.h"
#include "support/FixedClock.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace qvr::test {

inline TDateTimeFormats DottedFormats()
{
    return {QLocale::c(), QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};
}

class CatalogueFixture : public testing::Test {
protected:
    CatalogueFixture() : clock_(QDateTime(QDate(2006, 12, 14), QTime(9, 30, 5)))
    {
        saved_ = QDir::currentPath();
        QDir::setCurrent(home_.Path());
        SetUserDateTimeFormats(DottedFormats());
        settings_ = std::make_unique<TfmSettings>(FormatDescription);
        fmSettings = settings_.get();
        QDir().mkpath(StorageDir());
    }
    ~CatalogueFixture() override
    {
        catalogue_.reset();
        fmSettings = nullptr;
        SetUserDateTimeFormats(std::nullopt);
        QDir::setCurrent(saved_);
    }

    // Opens (or makes) the catalogue of this program folder.
    TCatalogue& Open()
    {
        catalogue_ = std::make_unique<TCatalogue>();
        report_ = catalogue_->OpenCatalogue();
        return *catalogue_;
    }
    void Reopen()
    {
        catalogue_.reset();
        Open();
    }

    QString Wav(const QString& name) const { return StorageDir() + name + ".wav"; }
    static void Touch(const QString& path, const QByteArray& bytes = "RIFF")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The catalogue in use: the fixture's own, or the running library's.
    TCatalogue& Cat() { return catalogue_ ? *catalogue_ : *qvr::Catalogue; }
    // Adds a recording to the current folder, ending now on a clock moved on.
    QString Add(const QString& comment, qint64 duration = 30)
    {
        clock_.AdvanceSeconds(duration + 5);
        Cat().AddRecording(clock_.Now().addSecs(-duration), duration, comment);
        return Cat().Recordings().FieldText("Id");
    }
    // Adds a recording with a WAV file under its catalogue name.
    QString AddWithFile(const QString& comment)
    {
        const QString id = Add(comment);
        Touch(Wav(Cat().CurrentFileName), comment.toUtf8());
        return id;
    }

    TTestHome home_;
    TFixedClock clock_;
    TScriptedPrompts prompts_;
    std::unique_ptr<TfmSettings> settings_;
    std::unique_ptr<TCatalogue> catalogue_;
    TCatalogue::TOpenReport report_;
    QString saved_;
};

}  // namespace qvr::test
