#pragma once
// A stand-in for xdg-email, first on PATH while it lives: each run records
// its arguments and exits with the next code of a list the test gives.

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace qvr::test {

class TStandInMail {
public:
    // Exits with `exitCodes` in turn, 0 once they are used up; -1 keeps
    // running (as xdg-email does while the mail program's first window is open).
    explicit TStandInMail(QList<int> exitCodes = {});
    ~TStandInMail();

    // The arguments of each run, in order.
    QList<QStringList> Calls() const;
    // The values of every `option` of run `call` ("--attach" gives the files).
    QStringList Values(int call, const QString& option) const;

    QString BinDir() const { return dir_.filePath(QStringLiteral("bin")); }

private:
    QTemporaryDir dir_;
    QByteArray savedPath_;
};

}  // namespace qvr::test
