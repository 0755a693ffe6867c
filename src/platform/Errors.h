#pragma once
// Exception families that more than one subsystem raises. Each subsystem
// keeps its own families (the codec layer's EACM..., the serial port's, the
// catalogue's); the ones here carry the framework's plain texts.

#include <QString>

#include <stdexcept>

namespace qvr {

// The audio classes' family, with fixed English texts; its members are the
// codec layer's (audio/AcmErrors.h). The format block raises the root.
class EACMError : public std::runtime_error {
public:
    explicit EACMError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// A text that does not convert to the number, date or time asked for.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened for reading.
class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be read or written as asked (short read, disk full).
class EFileInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qvr
