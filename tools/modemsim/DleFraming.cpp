/*
 * Applies and reads DLE framing. TDleShield doubles DLE data bytes; with pairs enabled it holds
 * one DLE across calls until the next byte chooses between <DLE><SUB> and <DLE><DLE>, and Flush
 * releases a held one. TDleCommandReader keeps only the byte after each single DLE.
 */
#include "DleFraming.h"

namespace qvr::modemsim {

QByteArray ShieldDle(const QByteArray& data)
{
    return TDleShield().Shield(data);
}

QByteArray TDleShield::Shield(const QByteArray& data)
{
    // With nothing held and no DLE, the data needs no change.
    if (!held_ && !data.contains(Dle)) return data;
    QByteArray out;
    out.reserve(data.size() + data.count(Dle) + 1);
    for (char c : data) {
        // With pairs, 10 10 10 gives DLE SUB, then holds the third DLE until Flush returns DLE
        // DLE.
        if (held_) {
            held_ = false;
            if (c == Dle) {
                out.append(Dle).append(Sub);
                continue;
            }
            out.append(Dle).append(Dle);
        }
        if (c != Dle) out.append(c);
        else if (subPairs_) held_ = true;
        else out.append(Dle).append(Dle);
    }
    return out;
}

QByteArray TDleShield::Flush()
{
    if (!held_) return {};
    held_ = false;
    return QByteArray(2, Dle);
}

QByteArray TDleCommandReader::Feed(const QByteArray& bytes)
{
    QByteArray commands;
    for (char c : bytes) {
        if (afterDle_) {
            afterDle_ = false;
            if (c != Dle) commands.append(c);
        } else if (c == Dle) {
            afterDle_ = true;
        }
    }
    return commands;
}

}  // namespace qvr::modemsim
