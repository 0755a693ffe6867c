/*
 * Builds a modem personality from profile text. ParsePersonality reads it line by line: behaviour
 * keys go through ApplyBehaviour, coding, refuse and reply lines fill their tables, and "|" lines
 * add text to the reply named just before them. A "base" line parses another profile with the same
 * loader and restarts from it, keeping only the name and follows. LoadPersonality supplies a
 * loader that finds profiles by path or in the given directories, and ApplyQuirk sets a single
 * behaviour key from a one-line "key value" or "key=value".
 */
#include "Personality.h"

#include "VoiceSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace qvr::modemsim {

namespace {

// The value is compared in lower case: on, yes and 1 are true, off, no and 0 are false, and
// anything else throws.
bool ParseYesNo(const QString& v)
{
    const QString t = v.toLower();
    if (t == QLatin1String("on") || t == QLatin1String("yes") || t == QLatin1String("1")) return true;
    if (t == QLatin1String("off") || t == QLatin1String("no") || t == QLatin1String("0")) return false;
    throw std::invalid_argument("expected on or off, got " + v.toStdString());
}

// The keys that say how the modem behaves rather than what it answers.
const QStringList BehaviourKeys{"echo", "cid-equals", "voice-ring", "voice-needs-class8", "voice-dle-sub",
                                "first-answer-delay"};

// Sets one behaviour key; false when `key` is none of them. Throws
// std::invalid_argument on a bad value.
bool ApplyBehaviour(TPersonality& p, const QString& key, const QString& value)
{
    const QString v = value.toLower();
    if (key == QLatin1String("echo")) {
        // "twice" turns both flags on and never reaches ParseYesNo, which would reject it.
        p.echoTwice = v == QLatin1String("twice");
        p.echo = p.echoTwice || ParseYesNo(v);
    } else if (key == QLatin1String("cid-equals")) {
        if (v != QLatin1String("spaced") && v != QLatin1String("tight")) throw std::invalid_argument("cid-equals is spaced or tight");
        p.spacedCallerId = v == QLatin1String("spaced");
    } else if (key == QLatin1String("voice-ring")) {
        if (v != QLatin1String("dle") && v != QLatin1String("text")) throw std::invalid_argument("voice-ring is dle or text");
        p.dleRingInVoice = v == QLatin1String("dle");
    } else if (key == QLatin1String("voice-needs-class8")) {
        p.voiceNeedsClass8 = ParseYesNo(v);
    } else if (key == QLatin1String("voice-dle-sub")) {
        p.dleSubInVoice = ParseYesNo(v);
    } else if (key == QLatin1String("first-answer-delay")) {
        // The parsed duration is in seconds and is rounded to milliseconds, so 1.5 seconds gives
        // 1500; anything over 60 seconds is rejected.
        const auto seconds = ParseDuration(v);
        if (!seconds || *seconds > 60) throw std::invalid_argument("first-answer-delay is a duration up to 60s");
        p.firstAnswerDelayMs = int(std::lround(*seconds * 1000));
    } else {
        return false;
    }
    return true;
}

}  // namespace

QString NormaliseCommand(const QString& command)
{
    // " at+vsm = 1 " becomes "+VSM=1": the text is trimmed and upper-cased, a leading AT is
    // dropped and every space is removed.
    QString c = command.trimmed().toUpper();
    if (c.startsWith(QLatin1String("AT"))) c.remove(0, 2);
    c.remove(QLatin1Char(' '));
    return c;
}

bool MatchesPattern(const QString& command, const QString& pattern)
{
    // A trailing '*' makes the pattern a case-insensitive prefix, so "+VSM*" matches "+VSM=130";
    // without it, the whole command must match.
    if (pattern.endsWith(QLatin1Char('*'))) return command.startsWith(pattern.chopped(1), Qt::CaseInsensitive);
    return command.compare(pattern, Qt::CaseInsensitive) == 0;
}

QByteArray Unescape(const QString& text)
{
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // A backslash at the very end is kept as it is.
        if (c != '\\' || i + 1 >= in.size()) {
            out.append(c);
            continue;
        }
        const char e = in[++i];
        if (e == 'r') out.append('\r');
        else if (e == 'n') out.append('\n');
        else if (e == '\\') out.append('\\');
        else if (e == 'x' && i + 2 < in.size()) {
            bool ok = false;
            const int v = QByteArray(in.constData() + i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 2;
            } else {
                out.append("\\x");
            }
        } else {
            // An unknown escape is kept with its backslash.
            out.append('\\').append(e);
        }
    }
    return out;
}

TPersonality ParsePersonality(const QString& name, const QString& text,
                              const std::function<QString(const QString&)>& load)
{
    TPersonality p;
    p.name = name;
    QString replyKey;  // the reply whose lines follow
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        auto fail = [&](const std::string& why) {
            return std::runtime_error(name.toStdString() + " line " + std::to_string(lineNo) + ": " + why);
        };
        // A reply line may only follow the reply key or another reply line; any other line, blank
        // or comment included, clears replyKey and ends the reply.
        if (trimmed.startsWith(QLatin1Char('|'))) {
            if (replyKey.isEmpty()) throw fail("a reply line outside a reply");
            // "| text": the text exactly, trailing blanks included.
            QString body = line.mid(line.indexOf(QLatin1Char('|')) + 1);
            if (body.startsWith(QLatin1Char(' '))) body.remove(0, 1);
            p.replies[replyKey].append(Unescape(body));
            continue;
        }
        replyKey.clear();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        const qsizetype space = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString key = (space < 0 ? trimmed : trimmed.left(space)).toLower();
        QString value = space < 0 ? QString() : trimmed.mid(space).trimmed();
        // A comment may follow a value of the simple keys.
        auto simple = [&] {
            // " #" starts a comment only for keys read through simple(); follows and reply use the
            // whole value, so a '#' in them stays.
            const qsizetype hash = value.indexOf(QLatin1String(" #"));
            return (hash < 0 ? value : value.left(hash)).trimmed();
        };
        if (key == QLatin1String("base")) {
            if (!load) throw fail("base is not available here");
            // Everything set before the base line is replaced by the base profile, apart from name
            // and follows, so base belongs first.
            const TPersonality base = ParsePersonality(simple(), load(simple()), load);
            const QString name = p.name, follows = p.follows;
            p = base;
            p.name = name;
            p.follows = follows;
        } else if (key == QLatin1String("follows")) {
            p.follows = value;
        } else if (BehaviourKeys.contains(key)) {
            try {
                ApplyBehaviour(p, key, simple());
            } catch (const std::invalid_argument& e) {
                throw fail(e.what());
            }
        } else if (key == QLatin1String("fclass")) {
            p.fclasses = simple().split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString& f : p.fclasses) f = f.trimmed();
        } else if (key == QLatin1String("coding")) {
            // coding <cml> <encoder> <rate>[,<rate>...]
            const QStringList f = simple().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            bool ok = false;
            const int cml = f.value(0).toInt(&ok);
            const auto coding = VoiceCodingFromName(f.value(1));
            if (f.size() != 3 || !ok || !coding) throw fail("coding <cml> <u8|s8|s16|ulaw|alaw|ima4> <rates>");
            TCodingOffer offer{*coding, {}};
            for (const QString& r : f[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const int rate = r.toInt(&ok);
                if (!ok || rate < 1000 || rate > 48000) throw fail("bad rate " + r.toStdString());
                offer.rates.append(rate);
            }
            if (offer.rates.isEmpty()) throw fail("a coding needs a rate");
            // A later coding line with the same cml replaces the earlier offer.
            p.codings[cml] = offer;
        } else if (key == QLatin1String("refuse")) {
            p.refused.append(NormaliseCommand(simple()));
        } else if (key == QLatin1String("reply")) {
            replyKey = NormaliseCommand(value);
            if (replyKey.isEmpty()) throw fail("reply needs a command");
            // Naming a reply again clears its earlier lines; a reply with no '|' lines stays
            // present as an empty list.
            p.replies[replyKey].clear();
        } else {
            throw fail("unknown key " + key.toStdString());
        }
    }
    return p;
}

void ApplyQuirk(TPersonality& personality, const QString& line)
{
    QString text = line.trimmed();
    const qsizetype space = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // The first '=' before any blank becomes a space, so "echo=off" and "echo off" are read alike;
    // exactly two words must remain.
    if (eq > 0 && (space < 0 || eq < space)) text[eq] = QLatin1Char(' ');
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString key = words.value(0).toLower();
    auto fail = [&](const std::string& why) {
        return std::runtime_error("quirk \"" + line.toStdString() + "\": " + why);
    };
    if (words.size() != 2) throw fail("expected KEY VALUE");
    if (!BehaviourKeys.contains(key)) throw fail("the keys are " + BehaviourKeys.join(QStringLiteral(", ")).toStdString());
    try {
        ApplyBehaviour(personality, key, words[1]);
    } catch (const std::invalid_argument& e) {
        throw fail(e.what());
    }
}

QStringList QuirkKeys()
{
    return BehaviourKeys;
}

TPersonality LoadPersonality(const QString& nameOrPath, const QStringList& dirs)
{
    // A name containing '/' or ending in .profile is tried as given first, then name.profile in
    // each directory in turn; the first file that opens wins, and the loader throws if none does.
    std::function<QString(const QString&)> load = [&](const QString& n) {
        QStringList candidates;
        if (n.contains(QLatin1Char('/')) || n.endsWith(QLatin1String(".profile"))) candidates << n;
        for (const QString& d : dirs) candidates << QDir(d).filePath(n + QStringLiteral(".profile"));
        for (const QString& c : candidates) {
            QFile f(c);
            if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll());
        }
        throw std::runtime_error("no profile named " + n.toStdString() + " (looked in " +
                                 dirs.join(QStringLiteral(", ")).toStdString() + ")");
    };
    // The profile is named after its file without the extension, so "/p/slow.profile" gives
    // "slow".
    const QString name = QFileInfo(nameOrPath).completeBaseName();
    return ParsePersonality(name, load(nameOrPath), load);
}

QStringList PersonalityNames(const QStringList& dirs)
{
    QStringList names;
    for (const QString& d : dirs) {
        for (const QFileInfo& f : QDir(d).entryInfoList({QStringLiteral("*.profile")}, QDir::Files)) {
            // A name found in several directories is listed once, and the list is sorted.
            if (!names.contains(f.completeBaseName())) names.append(f.completeBaseName());
        }
    }
    names.sort();
    return names;
}

}  // namespace qvr::modemsim
