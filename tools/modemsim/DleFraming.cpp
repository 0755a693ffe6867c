#include "DleFraming.h"

namespace qvr::modemsim {

QByteArray ShieldDle(const QByteArray& data)
{
    if (!data.contains(Dle)) return data;
    QByteArray out;
    out.reserve(data.size() + data.count(Dle));
    for (char c : data) {
        out.append(c);
        if (c == Dle) out.append(Dle);
    }
    return out;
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
