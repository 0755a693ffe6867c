#pragma once
// The formatted caller-ID block (AT+VCID=1) a modem sends between the first
// and the second ring: "DATE = 0504", "TIME = 2149", "NMBR = 4075551212",
// "NAME = ..." lines, or "O" (out of area) and "P" (private) in place of a
// number or name, or an "ERRM" line when the data could not be read.

#include <QByteArray>
#include <QString>

namespace qvr::modemsim {

struct TCallerId {
    QString date;    // MMDD
    QString time;    // HHMM
    QString number;  // digits, "O" or "P"; empty: no NMBR line
    QString name;    // text, "O" or "P"; empty: no NAME line
    QString error;   // not empty: the block is one ERRM line with this text
};

// The block as the modem sends it: an empty line, then one line per item,
// each ended by CR LF. `spaced` puts blanks around "=".
QByteArray FormatCallerId(const TCallerId& cid, bool spaced);

}  // namespace qvr::modemsim
