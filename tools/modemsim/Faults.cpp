/*
 * Turns fault options into TFault rules and finds them per command. One table maps kinds to names
 * in both directions. ParseFault splits off the "@" argument for garbage and split, normalises the
 * pattern and checks counts and positions, throwing std::invalid_argument on bad input. TFaults
 * keeps rules in the order added; SplitReply cuts a reply at byte offsets into separate writes.
 */
#include "Faults.h"

#include "Personality.h"

#include <QStringList>

#include <array>
#include <stdexcept>

namespace qvr::modemsim {

namespace {

struct TKindName {
    TFault::Kind kind;
    const char* name;
};

constexpr std::array<TKindName, 6> KindNames{{
    {TFault::Kind::NoReply, "no-reply"},
    {TFault::Kind::Error, "error"},
    {TFault::Kind::Garbage, "garbage"},
    {TFault::Kind::Split, "split"},
    {TFault::Kind::Bytewise, "bytewise"},
    {TFault::Kind::Vanish, "vanish-on"},
}};

}  // namespace

std::optional<TFault::Kind> FaultKindFromName(const QString& name)
{
    for (const TKindName& k : KindNames) {
        // Names match in any letter case: "Vanish-On" works.
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k.kind;
    }
    return std::nullopt;
}

QString FaultKindName(TFault::Kind kind)
{
    for (const TKindName& k : KindNames) {
        if (k.kind == kind) return QLatin1String(k.name);
    }
    return {};
}

TFault ParseFault(TFault::Kind kind, const QString& spec)
{
    TFault fault;
    fault.kind = kind;
    QString pattern = spec;
    QString arg;
    if (kind == TFault::Kind::Garbage || kind == TFault::Kind::Split) {
        // Only the last "@" separates, so "ATI*@3" gives pattern "ATI*" and count 3.
        const qsizetype at = spec.lastIndexOf(QLatin1Char('@'));
        if (at < 0) {
            throw std::invalid_argument((FaultKindName(kind) + QStringLiteral(" needs PATTERN@") +
                                         (kind == TFault::Kind::Split ? QStringLiteral("P1,P2,...") : QStringLiteral("N")) +
                                         QStringLiteral(": ") + spec).toStdString());
        }
        pattern = spec.left(at);
        arg = spec.mid(at + 1);
    }
    fault.pattern = NormaliseCommand(pattern);  // a bare "AT" is the empty command
    // The raw pattern is tested because "AT" normalises to the empty command yet is allowed; "" or
    // "@3" is rejected.
    if (pattern.trimmed().isEmpty()) throw std::invalid_argument("a fault needs a command pattern: " + spec.toStdString());
    bool ok = true;
    if (kind == TFault::Kind::Garbage) {
        fault.count = arg.toInt(&ok);
        if (!ok || fault.count < 1) throw std::invalid_argument("bad garbage count: " + spec.toStdString());
    } else if (kind == TFault::Kind::Split) {
        for (const QString& p : arg.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int pos = p.toInt(&ok);
            // Positions must be at least 1 and strictly rising: "3,3" and "0" fail, while "3,,5"
            // passes since empty parts are skipped.
            if (!ok || pos < 1 || (!fault.positions.isEmpty() && pos <= fault.positions.last())) {
                throw std::invalid_argument("split positions must be ascending byte offsets: " + spec.toStdString());
            }
            fault.positions.append(pos);
        }
        if (fault.positions.isEmpty()) throw std::invalid_argument("split needs positions: " + spec.toStdString());
    }
    return fault;
}

const TFault* TFaults::Find(TFault::Kind kind, const QString& commandLine) const
{
    const QString command = NormaliseCommand(commandLine);
    for (const TFault& f : rules_) {
        if (f.kind == kind && MatchesPattern(command, f.pattern)) return &f;
    }
    return nullptr;
}

QList<QByteArray> SplitReply(const QByteArray& reply, const QList<int>& positions)
{
    QList<QByteArray> parts;
    int from = 0;
    for (int pos : positions) {
        // Offsets at or past the end are ignored: a 5-byte reply with {2,4,9} gives bytes 0-1, 2-3
        // and 4.
        if (pos >= reply.size()) break;
        parts.append(reply.mid(from, pos - from));
        from = pos;
    }
    parts.append(reply.mid(from));
    return parts;
}

}  // namespace qvr::modemsim
