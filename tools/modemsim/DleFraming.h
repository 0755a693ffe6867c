#pragma once
// DLE framing of voice data (V.253): a data byte 0x10 travels as 0x10 0x10,
// and 0x10 followed by another byte is an event or a command.

#include <QByteArray>

namespace qvr::modemsim {

constexpr char Dle = 0x10;
constexpr char Etx = 0x03;

// Doubles every DLE byte of voice data.
QByteArray ShieldDle(const QByteArray& data);

// Reads what the computer sends while voice data flows: the DLE commands it
// contains ("!" ends reception, ETX ends transmission), split anywhere.
class TDleCommandReader {
public:
    // The command letters completed by these bytes, in order; other bytes
    // (and a doubled DLE, which is data) are skipped.
    QByteArray Feed(const QByteArray& bytes);
    void Reset() { afterDle_ = false; }

private:
    bool afterDle_ = false;
};

}  // namespace qvr::modemsim
