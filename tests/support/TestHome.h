#pragma once
// A fresh program folder for one test: AppDir and IniFile point into a
// temporary directory while the object lives.

#include "settings/config/IniFile.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qvr::test {

class TTestHome {
public:
    // With `withIni` the global IniFile is opened on <home>/qvr.ini.
    explicit TTestHome(bool withIni = true);
    ~TTestHome();

    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }
    QByteArray Read(const QString& name) const;
    void Write(const QString& name, const QByteArray& bytes) const;
    TIniFile& Ini() { return *ini_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TIniFile> ini_;
    QString savedAppDir_;
    TIniFile* savedIni_ = nullptr;
};

}  // namespace qvr::test
