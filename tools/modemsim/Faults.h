#pragma once
// Faults on request, chosen by command: no reply, ERROR, garbage before the
// reply, the reply split into several writes or sent byte by byte, and the
// device vanishing when the command arrives. A command pattern is written as
// the command ("AT+VSM=?", any letter case) or as a prefix ending in "*"
// ("ATI*"; "*" alone is every command).

#include <QList>
#include <QString>

#include <optional>

namespace qvr::modemsim {

struct TFault {
    enum class Kind { NoReply, Error, Garbage, Split, Bytewise, Vanish };
    Kind kind = Kind::NoReply;
    QString pattern;       // normalised: no "AT", upper case
    QList<int> positions;  // Split: byte offsets into the reply, ascending
    int count = 0;         // Garbage: bytes sent before the reply
};

// "no-reply", "error", "garbage", "split", "bytewise", "vanish-on".
std::optional<TFault::Kind> FaultKindFromName(const QString& name);
QString FaultKindName(TFault::Kind kind);

// Parses the argument of a fault: PATTERN, PATTERN@N for garbage,
// PATTERN@P1,P2,... for split. Throws std::invalid_argument.
TFault ParseFault(TFault::Kind kind, const QString& spec);

class TFaults {
public:
    void Add(const TFault& fault) { rules_.append(fault); }
    void Clear() { rules_.clear(); }
    // The first rule of that kind whose pattern matches the command line.
    const TFault* Find(TFault::Kind kind, const QString& commandLine) const;

private:
    QList<TFault> rules_;
};

// The parts a reply is written in: split at the positions, or one byte each.
QList<QByteArray> SplitReply(const QByteArray& reply, const QList<int>& positions);

}  // namespace qvr::modemsim
