#pragma once
// DLE framing of voice data (V.253): a data byte 0x10 travels as 0x10 0x10,
// and 0x10 followed by another byte is an event or a command.

#include <QByteArray>

namespace qvr::modemsim {

constexpr char Dle = 0x10;
constexpr char Etx = 0x03;
constexpr char Sub = 0x1A;

// Doubles every DLE byte of voice data.
QByteArray ShieldDle(const QByteArray& data);

// Shields a voice stream written in pieces. With `subPairs` two DLE data
// bytes in a row travel as <DLE><SUB>, the shorter form V.253 allows and
// some modems' code tables list; a lone DLE is still doubled. A DLE at the
// end of a piece waits for the next one, so the bytes on the line do not
// depend on where the pieces were cut.
class TDleShield {
public:
    explicit TDleShield(bool subPairs = false) : subPairs_(subPairs) {}
    QByteArray Shield(const QByteArray& data);
    // The waiting DLE, doubled: before an event code and at the end of the data.
    QByteArray Flush();

private:
    bool subPairs_;
    bool held_ = false;
};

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
