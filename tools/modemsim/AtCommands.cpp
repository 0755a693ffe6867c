/*
 * Parses modem command lines. TLineAssembler collects bytes up to CR and returns the part from
 * "AT" on; SplitCommands takes the text after "AT", drops blanks outside quotes, upper-cases the
 * rest and cuts it into TAtCommand entries by each command's first character. TAtCommand::Text
 * rebuilds each entry in the form that reply lookups use.
 */
#include "AtCommands.h"

namespace qvr::modemsim {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || QStringLiteral("!%-./:_").contains(c);
}

}  // namespace

QString TAtCommand::Text() const
{
    switch (form) {
    case Form::Basic:
        // "ATI" and "ATI0" must find the same reply.
        if (name == QLatin1String("I") && arg.isEmpty()) return QStringLiteral("I0");
        return name + arg;
    case Form::Action:
        return name;
    case Form::Read:
        return name + arg + QLatin1Char('?');
    case Form::Test:
        return name + QStringLiteral("=?");
    case Form::Set:
        return name + arg + QLatin1Char('=') + value;
    }
    return name;
}

std::optional<QList<TAtCommand>> SplitCommands(const QString& afterAt)
{
    // Blanks outside quotes mean nothing to a modem.
    QString s;
    bool quoted = false;
    for (QChar c : afterAt) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        // Quoted text keeps its case and blanks: +vls = "a b" becomes +VLS="a b".
        if (quoted || c != QLatin1Char(' ')) s.append(quoted ? c : c.toUpper());
    }
    QList<TAtCommand> out;
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < s.size() && s[i].isDigit()) ++i;
        return s.mid(from, i - from);
    };
    while (i < s.size()) {
        TAtCommand cmd;
        const QChar c = s[i];
        // Separators are skipped, so empty commands between them are ignored.
        if (c == QLatin1Char(';')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('#')) {
            const qsizetype from = i++;
            while (i < s.size() && IsNameChar(s[i])) ++i;
            cmd.name = s.mid(from, i - from);
            // An extended name needs at least one character after its prefix, so a bare "+" fails
            // the line.
            if (cmd.name.size() < 2) return std::nullopt;
            // "=?" must be tested before "?" and "=", which are its prefixes.
            if (s.mid(i, 2) == QLatin1String("=?")) {
                cmd.form = TAtCommand::Form::Test;
                i += 2;
            } else if (i < s.size() && s[i] == QLatin1Char('?')) {
                cmd.form = TAtCommand::Form::Read;
                ++i;
            } else if (i < s.size() && s[i] == QLatin1Char('=')) {
                cmd.form = TAtCommand::Form::Set;
                const qsizetype valueFrom = ++i;
                bool inQuotes = false;
                // The value runs to the next ";" outside quotes: "+VSM=128,8000;+VLS=1" gives the
                // value "128,8000".
                while (i < s.size() && (inQuotes || s[i] != QLatin1Char(';'))) {
                    if (s[i] == QLatin1Char('"')) inQuotes = !inQuotes;
                    ++i;
                }
                cmd.value = s.mid(valueFrom, i - valueFrom);
            } else {
                cmd.form = TAtCommand::Form::Action;
            }
            if (i < s.size() && s[i] == QLatin1Char(';')) ++i;
        } else if (c == QLatin1Char('D')) {
            cmd.name = c;
            // The dial string takes the rest of the line, so nothing after D is parsed as a
            // command.
            cmd.arg = s.mid(i + 1);
            i = s.size();
        } else if (c == QLatin1Char('S')) {
            ++i;
            cmd.name = c;
            cmd.arg = digits();
            // S needs register digits. "S0=0" is Set, "S0?" is Read, and "S0" alone stays Basic.
            if (cmd.arg.isEmpty()) return std::nullopt;
            if (i < s.size() && s[i] == QLatin1Char('=')) {
                ++i;
                cmd.form = TAtCommand::Form::Set;
                cmd.value = digits();
            } else if (i < s.size() && s[i] == QLatin1Char('?')) {
                ++i;
                cmd.form = TAtCommand::Form::Read;
            }
        } else if (c == QLatin1Char('&') || c == QLatin1Char('\\') || c == QLatin1Char('%')) {
            // These prefixes need a letter: "%C1" gives name "%C" and arg "1".
            if (i + 1 >= s.size() || !s[i + 1].isLetter()) return std::nullopt;
            cmd.name = s.mid(i, 2);
            i += 2;
            cmd.arg = digits();
        } else if (c.isLetter()) {
            cmd.name = c;
            ++i;
            cmd.arg = digits();
        } else {
            // Any other character, such as a leading digit, rejects the whole line.
            return std::nullopt;
        }
        out.append(cmd);
    }
    return out;
}

std::optional<TLineAssembler::TLine> TLineAssembler::Push(char c)
{
    if (c == '\r') {
        // The overflow flag is copied before Reset clears it.
        TLine line{QString::fromLatin1(line_), overflow_};
        Reset();
        const qsizetype at = line.text.indexOf(QLatin1String("AT"), 0, Qt::CaseInsensitive);
        // An overflowing line is returned even without "AT", with empty text, so the error can
        // still be reported.
        if (at < 0 && !line.overflow) return std::nullopt;
        line.text = at < 0 ? QString() : line.text.mid(at);
        return line;
    }
    if (c == '\b' || c == 0x7F) {
        if (!line_.isEmpty()) line_.chop(1);
        return std::nullopt;
    }
    // An LF anywhere else in the line is kept as an ordinary byte.
    if (c == '\n' && line_.isEmpty()) return std::nullopt;  // the LF after a CR
    // After MaxLine bytes, further bytes are dropped, but the line still ends at CR, marked as
    // overflowing.
    if (line_.size() >= MaxLine) {
        overflow_ = true;
        return std::nullopt;
    }
    line_.append(c);
    return std::nullopt;
}

void TLineAssembler::Reset()
{
    line_.clear();
    overflow_ = false;
}

}  // namespace qvr::modemsim
