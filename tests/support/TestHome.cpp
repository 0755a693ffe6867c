/*
 * Points the global AppDir, and optionally IniFile, at a fresh temporary directory for one test;
 * the previous values are saved in the initialiser, before being replaced, so the destructor can
 * put them back.
 */
#include "support/TestHome.h"

#include "profile/ProgramState.h"

#include <QFile>

namespace qvr::test {

TTestHome::TTestHome(bool withIni) : savedAppDir_(AppDir), savedIni_(IniFile)
{
    AppDir = dir_.path();
    if (withIni) {
        ini_ = std::make_unique<TIniFile>(File(QStringLiteral("qvr.ini")));
        IniFile = ini_.get();
    }
}

TTestHome::~TTestHome()
{
    AppDir = savedAppDir_;
    IniFile = savedIni_;
}

QByteArray TTestHome::Read(const QString& name) const
{
    QFile f(File(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TTestHome::Write(const QString& name, const QByteArray& bytes) const
{
    QFile f(File(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

}  // namespace qvr::test
