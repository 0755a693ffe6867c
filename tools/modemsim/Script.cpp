/*
 * Turns script text into a list of TScriptStep values, one for each statement line, and skips
 * blank lines and lines starting with '#'. Words splits each line into a verb and its arguments.
 * The verb chooses the step's Kind, and the arguments fill that kind's fields; call arguments go
 * to ParseCall as key=value pairs. Any std::invalid_argument raised while a line is parsed,
 * including an unclosed quote from Words, is caught and thrown again with the 1-based line number
 * in front. Parsing only builds data and runs no step.
 */
#include "Script.h"

#include "Personality.h"

#include <QStringList>

#include <stdexcept>

namespace qvr::modemsim {

namespace {

// Splits at blanks; double quotes keep blanks inside a word and are removed.
QStringList Words(const QString& line)
{
    // Quotes only toggle the mode, so they can sit mid-word: ab"c d"e gives the single word "abc
    // de". An odd number of quotes throws.
    QStringList words;
    QString word;
    bool quoted = false, any = false;
    for (QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && c.isSpace()) {
            // The test is `any` rather than a non-empty word, so a bare "" still yields an empty
            // word: a "" b gives three words.
            if (any) words.append(word);
            word.clear();
            any = false;
        } else {
            word.append(c);
            any = true;
        }
    }
    if (quoted) throw std::invalid_argument("unclosed quote");
    if (any) words.append(word);
    return words;
}

// Matching ignores case ("Private" gives "P"). Any other value, including an empty one, passes
// through unchanged.
QString SpecialValue(const QString& v)
{
    if (v.compare(QLatin1String("private"), Qt::CaseInsensitive) == 0) return QStringLiteral("P");
    if (v.compare(QLatin1String("out-of-area"), Qt::CaseInsensitive) == 0) return QStringLiteral("O");
    return v;
}

// Starts from TCall's defaults plus the default voice, so a bare "call" is a complete call. Keys
// are matched in lower case but values are kept as written, and a repeated key overwrites the
// earlier one.
TCall ParseCall(const QStringList& args, const QString& baseDir)
{
    TCall call;
    call.voice = ParseVoiceProgram(DefaultCallVoice());
    for (const QString& arg : args) {
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // eq <= 0 rejects both a word with no '=' and one with an empty key such as "=5". An empty
        // value after '=' is allowed.
        if (eq <= 0) throw std::invalid_argument("expected key=value, got " + arg.toStdString());
        const QString key = arg.left(eq).toLower();
        const QString value = arg.mid(eq + 1);
        // Builds the error message from the whole argument, so the user sees which key held the
        // bad duration.
        auto duration = [&] {
            const auto d = ParseDuration(value);
            if (!d) throw std::invalid_argument("bad duration " + arg.toStdString());
            return *d;
        };
        if (key == QLatin1String("rings")) {
            bool ok = false;
            call.rings = value.toInt(&ok);
            // toInt failing leaves ok false, so "rings=three" and "rings=0" both throw here.
            if (!ok || call.rings < 1 || call.rings > 100) throw std::invalid_argument("rings is 1 to 100");
        } else if (key == QLatin1String("cadence")) {
            call.cadenceSec = duration();
        } else if (key == QLatin1String("cid-delay")) {
            call.cidDelaySec = duration();
        } else if (key == QLatin1String("name-apart")) {
            call.nameApartSec = duration();
        } else if (key == QLatin1String("cid-at")) {
            if (value != QLatin1String("after-first") && value != QLatin1String("before-first")) {
                throw std::invalid_argument("cid-at is after-first or before-first");
            }
            call.cidBeforeFirstRing = value == QLatin1String("before-first");
        } else if (key == QLatin1String("number")) {
            call.callerId.number = SpecialValue(value);
            // number, name and error mark the call as carrying caller ID. date and time on their
            // own do not, so a call with only date= sends no caller ID.
            call.hasCallerId = true;
        } else if (key == QLatin1String("name")) {
            call.callerId.name = SpecialValue(value);
            call.hasCallerId = true;
        } else if (key == QLatin1String("error")) {
            call.callerId.error = value;
            call.hasCallerId = true;
        } else if (key == QLatin1String("date")) {
            call.callerId.date = value;
        } else if (key == QLatin1String("time")) {
            call.callerId.time = value;
        } else if (key == QLatin1String("equals")) {
            if (value != QLatin1String("spaced") && value != QLatin1String("tight")) {
                throw std::invalid_argument("equals is spaced or tight");
            }
            // Setting the optional either way overrides the personality's spacing. Leaving the key
            // out keeps it unset.
            call.spaced = value == QLatin1String("spaced");
        } else if (key == QLatin1String("answer")) {
            if (value != QLatin1String("taken") && value != QLatin1String("abandoned")) {
                throw std::invalid_argument("answer is taken or abandoned");
            }
            call.taken = value == QLatin1String("taken");
        } else if (key == QLatin1String("voice")) {
            // The voice program replaces the default one. baseDir is passed so that relative clip
            // paths resolve against the script's directory.
            call.voice = ParseVoiceProgram(value, baseDir);
        } else {
            throw std::invalid_argument("unknown call key " + key.toStdString());
        }
    }
    return call;
}

}  // namespace

QString DefaultCallVoice()
{
    return QStringLiteral("noise:0.3@4s,silence");
}

TScript ParseScript(const QString& text, const QString& baseDir)
{
    TScript script;
    // trimmed() also strips a trailing '\r', so scripts with CRLF line ends parse the same way.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        try {
            // The line is non-empty and trimmed, so Words returns at least one word, even if it is
            // an empty one from "". w[0] is therefore always valid; an empty verb falls through to
            // "unknown statement".
            const QStringList w = Words(line);
            const QString verb = w[0].toLower();
            TScriptStep step;
            step.line = i + 1;
            // Requires exactly n words after the verb. "wait" alone and "wait 1s 2s" both throw.
            auto need = [&](int n) {
                if (w.size() != n + 1) throw std::invalid_argument(verb.toStdString() + " takes " + std::to_string(n) + " argument(s)");
            };
            if (verb == QLatin1String("wait")) {
                need(1);
                const auto d = ParseDuration(w[1]);
                if (!d) throw std::invalid_argument("bad duration " + w[1].toStdString());
                step.kind = TScriptStep::Kind::Wait;
                step.seconds = *d;
            } else if (verb == QLatin1String("call")) {
                step.kind = TScriptStep::Kind::Call;
                // call takes any number of key=value words, including none.
                step.call = ParseCall(w.mid(1), baseDir);
            } else if (verb == QLatin1String("send")) {
                need(1);
                step.kind = TScriptStep::Kind::Send;
                step.bytes = Unescape(w[1]);
            } else if (verb == QLatin1String("garbage")) {
                need(1);
                bool ok = false;
                step.kind = TScriptStep::Kind::Garbage;
                step.count = w[1].toInt(&ok);
                if (!ok || step.count < 1) throw std::invalid_argument("garbage needs a byte count");
            } else if (verb == QLatin1String("fault")) {
                // Only the exact two-word form "fault clear" clears faults. Every other fault line
                // needs a kind name and one value.
                if (w.size() == 2 && w[1].toLower() == QLatin1String("clear")) {
                    step.kind = TScriptStep::Kind::ClearFaults;
                } else {
                    need(2);
                    const auto kind = FaultKindFromName(w[1]);
                    if (!kind) throw std::invalid_argument("unknown fault " + w[1].toStdString());
                    step.kind = TScriptStep::Kind::Fault;
                    step.fault = ParseFault(*kind, w[2]);
                }
            } else if (verb == QLatin1String("vanish")) {
                need(0);
                step.kind = TScriptStep::Kind::Vanish;
            } else if (verb == QLatin1String("repeat")) {
                step.kind = TScriptStep::Kind::Repeat;
                // A bare "repeat" keeps -1, which means for ever. A single argument must be a
                // whole number of at least 1.
                step.count = -1;
                if (w.size() == 2) {
                    bool ok = false;
                    step.count = w[1].toInt(&ok);
                    if (!ok || step.count < 1) throw std::invalid_argument("repeat takes a count of 1 or more");
                } else if (w.size() > 2) {
                    // With more than one argument, need(1) is called only to throw its usual
                    // argument-count message.
                    need(1);
                }
            } else {
                throw std::invalid_argument("unknown statement " + verb.toStdString());
            }
            script.append(step);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("script line " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    return script;
}

}  // namespace qvr::modemsim
