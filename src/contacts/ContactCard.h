#pragma once
// One contact as an import file gives it, and what a file that cannot be
// read as one raises.

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace qvr {

struct TContactCard {
    QString Name;
    QStringList Numbers;  // as written in the file
};

// A contacts file that is not what it says: the reason, with the line.
class EContactFileError : public std::runtime_error {
public:
    explicit EContactFileError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
    QString Reason() const { return QString::fromStdString(what()); }
};

}  // namespace qvr
