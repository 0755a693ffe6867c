/*
 * Builds the caller-ID block: CR LF first, then one tag line per non-empty field in DATE, TIME,
 * NMBR, NAME order. A non-empty error replaces them all with a single ERRM line.
 */
#include "CallerId.h"

namespace qvr::modemsim {

QByteArray FormatCallerId(const TCallerId& cid, bool spaced)
{
    const QByteArray eq = spaced ? " = " : "=";
    QByteArray out = "\r\n";
    auto item = [&](const char* tag, const QString& value) {
        out.append(tag).append(eq).append(value.toLatin1()).append("\r\n");
    };
    if (!cid.error.isEmpty()) {
        item("ERRM", cid.error);
        return out;
    }
    if (!cid.date.isEmpty()) item("DATE", cid.date);
    if (!cid.time.isEmpty()) item("TIME", cid.time);
    if (!cid.number.isEmpty()) item("NMBR", cid.number);
    if (!cid.name.isEmpty()) item("NAME", cid.name);
    return out;
}

}  // namespace qvr::modemsim
