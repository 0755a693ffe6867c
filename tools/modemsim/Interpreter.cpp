/*
 * Executes command lines against a modem personality. Execute splits the line and runs each
 * command through Run, or RunExtended for "+", "-" and "#" names, after checking the personality's
 * refusals. Both runners first look for a canned reply under the command's Text, then fall back to
 * built-in handling that changes TModemState. A refusal or failure makes the whole line ERROR.
 * FrameInfo and FrameResult wrap the collected lines and result code according to the verbose and
 * quiet flags.
 */
#include "Interpreter.h"

namespace qvr::modemsim {

namespace {

QByteArray Line(const QString& text)
{
    return text.toLatin1();
}

}  // namespace

TInterpreter::TInterpreter(const TPersonality& personality) : personality_(personality)
{
    Reset();
}

void TInterpreter::Reset()
{
    // Used by the constructor, &F and Z: state goes back to defaults, with echo taken from the
    // personality.
    state_ = TModemState{};
    state_.echo = personality_.echo;
}

const QList<QByteArray>* TInterpreter::Reply(const QString& key) const
{
    const auto it = personality_.replies.constFind(key);
    // The pointer refers into the personality's own reply map.
    return it == personality_.replies.cend() ? nullptr : &it.value();
}

bool TInterpreter::Refused(const TAtCommand& cmd) const
{
    const QString text = cmd.Text();
    for (const QString& pattern : personality_.refused) {
        if (MatchesPattern(text, pattern)) return true;
    }
    // With voiceNeedsClass8, every +V command except +VCID is refused until +FCLASS is 8.
    if (personality_.voiceNeedsClass8 && cmd.name.startsWith(QLatin1String("+V")) &&
        cmd.name != QLatin1String("+VCID") && state_.fclass != QLatin1String("8")) {
        return true;
    }
    return false;
}

TLineOutcome TInterpreter::Execute(const QString& line)
{
    TLineOutcome out;
    // The text starts with "AT", which TLineAssembler guarantees, so two characters are dropped.
    const auto commands = SplitCommands(line.mid(2));
    if (!commands) {
        out.result = TResultCode::Error;
        return out;
    }
    for (const TAtCommand& cmd : *commands) {
        // State changed by earlier commands on the line is kept when a later one fails.
        if (Refused(cmd) || !Run(cmd, out)) {
            out.result = TResultCode::Error;
            out.then = TLineOutcome::Then::Command;
            return out;
        }
        // A command that switches to voice, or that ends with something other than OK (NO
        // CARRIER), ends the line; later commands are not run.
        if (out.then != TLineOutcome::Then::Command || out.result != TResultCode::Ok) break;
    }
    return out;
}

bool TInterpreter::Run(const TAtCommand& cmd, TLineOutcome& out)
{
    if (cmd.name.size() > 1 && (cmd.name[0] == QLatin1Char('+') || cmd.name[0] == QLatin1Char('-') ||
                                cmd.name[0] == QLatin1Char('#'))) {
        return RunExtended(cmd, out);
    }
    const QString text = cmd.Text();
    // A canned reply takes precedence over built-in handling, so a profile can answer "S0?"
    // itself.
    if (const QList<QByteArray>* reply = Reply(text)) {
        out.infos.append(*reply);
        return true;
    }
    const int n = cmd.arg.toInt();
    const QChar letter = cmd.name[0];
    if (cmd.name == QLatin1String("S")) {
        const int reg = cmd.arg.toInt();
        if (cmd.form == TAtCommand::Form::Set) state_.sregs[reg] = cmd.value.toInt();
        // The register value is zero-padded to three digits: 2 reads as "002".
        if (cmd.form == TAtCommand::Form::Read) out.infos.append({Line(QStringLiteral("%1").arg(state_.sregs.value(reg), 3, 10, QLatin1Char('0')))});
        return true;
    }
    if (cmd.name == QLatin1String("&F")) {
        Reset();
        return true;
    }
    if (cmd.name.size() == 2) return true;  // &C, &D, &K, &W, \N, %C ...: accepted, no effect here
    switch (letter.toLatin1()) {
    // A digit above 1 still changes the flag, but the command fails and the line gives ERROR.
    case 'E': state_.echo = n != 0; return n <= 1;
    case 'V': state_.verbose = n != 0; return n <= 1;
    case 'Q': state_.quiet = n != 0; return n <= 1;
    case 'Z': Reset(); return true;
    case 'H':
        state_.offHook = n != 0;
        // Going on hook with H0 also clears the +VLS selection.
        if (n == 0) state_.vls = 0;
        return n <= 1;
    case 'I': return false;  // no reply in the profile: not answered
    case 'A':
    case 'D':
    case 'O':
        // This result stops the line in Execute.
        out.result = TResultCode::NoCarrier;  // no data carrier is simulated
        return true;
    case 'B': case 'L': case 'M': case 'N': case 'P': case 'T': case 'W': case 'X': case 'Y':
        return true;
    default:
        return false;
    }
}

bool TInterpreter::RunExtended(const TAtCommand& cmd, TLineOutcome& out)
{
    using Form = TAtCommand::Form;
    if (const QList<QByteArray>* reply = Reply(cmd.Text())) {
        out.infos.append(*reply);
        return true;
    }
    const QString& name = cmd.name;
    if (name == QLatin1String("+FCLASS")) {
        if (cmd.form == Form::Read) {
            out.infos.append({Line(state_.fclass)});
            return true;
        }
        // The class can only be set to a value the personality lists, kept as sent ("8").
        if (cmd.form != Form::Set || !personality_.fclasses.contains(cmd.value)) return false;
        state_.fclass = cmd.value;
        return true;
    }
    if (name == QLatin1String("+VCID") || name == QLatin1String("+VLS")) {
        int& field = name == QLatin1String("+VCID") ? state_.vcid : state_.vls;
        if (cmd.form == Form::Read) {
            out.infos.append({Line(QString::number(field))});
            return true;
        }
        bool ok = false;
        const int v = cmd.value.toInt(&ok);
        // +VCID accepts 0 to 2; +VLS accepts any non-negative number.
        if (cmd.form != Form::Set || !ok || v < 0 || (name == QLatin1String("+VCID") && v > 2)) return false;
        field = v;
        return true;
    }
    if (name == QLatin1String("+VSM")) {
        if (cmd.form == Form::Read) {
            const TCodingOffer* offer = SelectedCoding();
            if (!offer) return false;
            // With no coding chosen, the first offered coding and its first rate are reported,
            // e.g. "128,8000,0,0".
            const int cml = state_.cml >= 0 ? state_.cml : personality_.codings.firstKey();
            const int rate = state_.rate > 0 ? state_.rate : offer->rates.first();
            out.infos.append({Line(QStringLiteral("%1,%2,0,0").arg(cml).arg(rate))});
            return true;
        }
        return cmd.form == Form::Set && SelectCoding(cmd.value);
    }
    if (name == QLatin1String("+VRX") || name == QLatin1String("+VTX")) {
        // Voice transfer needs class 8; reception also needs a coding to record in.
        if (cmd.form != Form::Action || state_.fclass != QLatin1String("8")) return false;
        if (name == QLatin1String("+VRX") && !SelectedCoding()) return false;
        out.result = TResultCode::Connect;
        out.then = name == QLatin1String("+VRX") ? TLineOutcome::Then::VoiceReceive
                                                 : TLineOutcome::Then::VoiceTransmit;
        return true;
    }
    switch (cmd.form) {
    case Form::Set:
    case Form::Action:
        return true;  // accepted: +VGR=, +VSD=, +VIP, +VNH=...
    case Form::Read: {
        // Identification queries: many modems answer "+GMM?" as "+GMM".
        if (const QList<QByteArray>* reply = Reply(name)) {
            out.infos.append(*reply);
            return true;
        }
        return false;
    }
    default:
        return false;  // a test command the profile does not answer
    }
}

bool TInterpreter::SelectCoding(const QString& value)
{
    // <cml>[,<vsr>[,<scs>,<sel>]] with "," or ";" between the values.
    QString v = value;
    // "128;8000" is read as "128,8000". An omitted or empty rate takes the coding's first rate,
    // and state changes only once both values are valid.
    v.replace(QLatin1Char(';'), QLatin1Char(','));
    const QStringList f = v.split(QLatin1Char(','));
    bool ok = false;
    const int cml = f.value(0).toInt(&ok);
    if (!ok || !personality_.codings.contains(cml)) return false;
    const TCodingOffer& offer = personality_.codings[cml];
    int rate = offer.rates.first();
    if (f.size() > 1 && !f[1].isEmpty()) {
        rate = f[1].toInt(&ok);
        if (!ok || !offer.rates.contains(rate)) return false;
    }
    state_.cml = cml;
    state_.rate = rate;
    return true;
}

const TCodingOffer* TInterpreter::SelectedCoding() const
{
    if (personality_.codings.isEmpty()) return nullptr;
    const auto it = personality_.codings.constFind(state_.cml);
    // A cml that is not offered, such as before any selection, falls back to the first coding.
    return it != personality_.codings.cend() ? &it.value() : &personality_.codings.first();
}

QByteArray TInterpreter::FrameInfo(const QList<QByteArray>& lines) const
{
    QByteArray body;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) body.append("\r\n");
        body.append(lines[i]);
    }
    // Lines are joined by CR LF; verbose mode also puts CR LF before the block.
    return state_.verbose ? QByteArray("\r\n") + body + "\r\n" : body + "\r\n";
}

QByteArray TInterpreter::FrameResult(TResultCode code) const
{
    if (state_.quiet) return {};
    // Numeric mode sends the code and CR only. The words are indexed by the code's value, so their
    // order must follow TResultCode.
    if (!state_.verbose) return QByteArray::number(int(code)) + '\r';
    static const char* const words[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR"};
    return QByteArray("\r\n") + words[int(code)] + "\r\n";
}

}  // namespace qvr::modemsim
