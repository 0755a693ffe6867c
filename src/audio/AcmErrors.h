#pragma once
// Errors of the audio classes: the EACMError family with fixed English
// texts, and AcmCheck, which turns a codec-layer or device result code into
// one of them.

#include "audio/acm/AcmTypes.h"
#include "platform/Errors.h"

#include <QString>

#include <stdexcept>
#include <string>

namespace qvr {

class EACMCodecError : public EACMError {
public:
    using EACMError::EACMError;
};

class EACMConversionError : public EACMError {
public:
    using EACMError::EACMError;
};

class EACMAudioOutError : public EACMError {
public:
    using EACMError::EACMError;
};

// Calls on the wave output in the wrong state.
class EACMAudioIOError : public EACMError {
public:
    using EACMError::EACMError;
};

// An output device that refuses what it was asked (its volume).
class EACMDeviceOutError : public EACMError {
public:
    using EACMError::EACMError;
};

class EACMAudioStreamError : public EACMError {
public:
    using EACMError::EACMError;
};

class EACMAudioReadError : public EACMAudioStreamError {
public:
    using EACMAudioStreamError::EACMAudioStreamError;
};

class EACMAudioWriteError : public EACMAudioStreamError {
public:
    using EACMAudioStreamError::EACMAudioStreamError;
};

// The text for a result code, without prefix.
QString AcmErrorText(TMMResult code);

// The message AcmCheck raises: the prefix and a line break when there is a
// prefix, then the code's text.
QString AcmErrorMessage(TMMResult code, const QString& prefix);

// Does nothing for 0; raises E with the message for any other code.
template <typename E>
void AcmCheck(TMMResult code, const QString& prefix = QString())
{
    if (code != acm::Ok) throw E(AcmErrorMessage(code, prefix));
}

}  // namespace qvr
