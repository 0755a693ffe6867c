/*
 * Plays the modem setup wizard's dialogue against the simulator's interpreter for one personality,
 * and writes the profile it yields: qvr.ini and Compressions.d in the given folder.
 * WriteWizardProfile runs identity queries, stores the default commands, then runs a voice check;
 * if the modem fails it, the voice keys are set to "none". Otherwise it tests each optional
 * command by sending it, and the helpers turn the AT+VSM=? reply into coding records. One coding
 * is then chosen along with its codec format block, and the gains are set to the middle of the
 * reported ranges. All commands go to one TDialogue, so earlier commands stay in effect for later
 * ones.
 */
#include "WizardProfile.h"

#include "Interpreter.h"

#include "audio/WaveFormat.h"
#include "profile/ModemParams.h"
#include "settings/config/IniFile.h"

#include <QDir>
#include <QRegularExpression>

#include <optional>
#include <stdexcept>

namespace qvr::modemsim {

namespace {

const QString ModemSection = QStringLiteral("Modem");
const QString ParamsSection = QStringLiteral("Params");

// The wizard's side of the dialogue, on the simulator's interpreter.
class TDialogue {
public:
    explicit TDialogue(const TPersonality& personality) : modem_(personality) {}

    // Only an OK result counts; any other result code gives false.
    bool Send(const QString& command) { return modem_.Execute(command).result == TResultCode::Ok; }

    // The information text of an answered command, lines joined by CR LF.
    std::optional<QString> Query(const QString& command)
    {
        // Each info is a list of lines, and all of them are flattened into one text, so a reply of
        // several lines reaches callers as one string.
        const TLineOutcome out = modem_.Execute(command);
        if (out.result != TResultCode::Ok) return std::nullopt;
        QStringList lines;
        for (const QList<QByteArray>& info : out.infos) {
            for (const QByteArray& line : info) lines << QString::fromLatin1(line);
        }
        return lines.join(QStringLiteral("\r\n")).trimmed();
    }

private:
    TInterpreter modem_;
};

// An identity text from the first query answered; a "+GMI: " style prefix
// is cut at its colon.
QString Identity(TDialogue& modem, const QStringList& queries, const QString& unknown)
{
    // The queries are tried in order, and a refused one falls through to the next. The colon is
    // searched for in the whole reply, so "+GMI: X" yields the text after "+GMI:".
    for (const QString& q : queries) {
        if (std::optional<QString> reply = modem.Query(q)) {
            const qsizetype colon = reply->indexOf(QLatin1Char(':'));
            return colon >= 0 ? reply->mid(colon + 1) : *reply;
        }
    }
    return unknown;
}

// "+VGR: (0-255)" -> (0, 255); a reversed range gives (-1, -1); a reply
// without "-" leaves the range as it was.
void ParseGainRange(QString reply, const QString& prefix, int& min, int& max)
{
    // The prefix is searched for in an upper-cased copy, so it must be passed in upper case.
    // "+VGR: 128,(0-255)" loses its prefix and its first '(' and ')', giving " 128,0-255".
    // Everything up to the first comma is then dropped, which leaves "0-255", and that yields 0
    // and 255.
    const qsizetype at = reply.toUpper().indexOf(prefix);
    if (at >= 0) reply.remove(at, prefix.size());
    for (const QChar paren : {QLatin1Char('('), QLatin1Char(')')}) {
        const qsizetype p = reply.indexOf(paren);
        if (p >= 0) reply.remove(p, 1);
    }
    if (reply.contains(QLatin1Char(','))) reply.remove(0, reply.indexOf(QLatin1Char(',')) + 1);
    const qsizetype dash = reply.indexOf(QLatin1Char('-'));
    if (dash < 0) return;
    bool ok = false;
    const int low = reply.left(dash).trimmed().toInt(&ok);
    // A side that is not a number falls back to 0 for the low end and 255 for the high end. Equal
    // ends, as in "5-5", are treated like a reversed range.
    const int lo = ok ? low : 0;
    const int high = reply.mid(dash + 1).trimmed().toInt(&ok);
    const int hi = ok ? high : 255;
    min = lo < hi ? lo : -1;
    max = lo < hi ? hi : -1;
}

// One coding line of an AT+VSM=? reply: "+VSM:" dropped, the items split at
// the separator outside parentheses, the parentheses removed.
QStringList SplitVsmItems(QString line, QChar& separator)
{
    const qsizetype prefix = line.toUpper().indexOf(QLatin1String("+VSM:"));
    if (prefix >= 0) line.remove(prefix, 5);
    // A comma anywhere in the line wins over ';'. A line with neither is not a coding line and
    // gives an empty list, which ReadCodings skips.
    if (line.contains(QLatin1Char(','))) {
        separator = QLatin1Char(',');
    } else if (line.contains(QLatin1Char(';'))) {
        separator = QLatin1Char(';');
    } else {
        return {};
    }
    QStringList items;
    QString item;
    int depth = 0;
    // Separators inside parentheses are kept. "+VSM:
    // 128,\"8-BIT\",8,0,(7200,8000),(0-255),(0-255)" gives seven items, the fifth being
    // "7200,8000". A stray ')' never drives the depth below zero.
    for (const QChar c : line) {
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            depth = depth > 0 ? depth - 1 : 0;
        } else if (c == separator && depth == 0) {
            items << item.trimmed();
            item.clear();
        } else {
            item += c;
        }
    }
    items << item.trimmed();
    return items;
}

// The rate a coding of `bits` bits gets among `rates`: the last candidate
// found, so 8-bit codings end on 8000 and 16-bit ones on 7200.
QString ChooseSampleRate(const QString& bits, const QString& rates)
{
    QStringList candidates;
    // Bits "0" share the 8-bit list. A width in none of the lists, such as "1", gets no candidates
    // and an empty rate.
    if (bits == QLatin1String("2") || bits == QLatin1String("4") || bits == QLatin1String("8") ||
        bits == QLatin1String("0")) {
        candidates = {"4800", "11025", "9200", "7200", "8000"};
    } else if (bits == QLatin1String("12") || bits == QLatin1String("16")) {
        candidates = {"4800", "9200", "11025", "8000", "7200"};
    } else if (bits.isEmpty()) {
        candidates = {"4800", "9200", "11025", "7200", "8000"};
    }
    QString chosen;
    for (const QString& c : candidates) {
        // `rates` is matched as text, so a candidate counts when it appears anywhere in the joined
        // list. Later candidates override earlier ones: given "7200,8000", an 8-bit coding gets
        // 8000 and a 16-bit one gets 7200.
        if (rates.contains(c)) chosen = c;
    }
    return chosen;
}

QString NormalisedName(TVoiceCoding coding)
{
    switch (coding) {
    case TVoiceCoding::Unsigned8: return QStringLiteral("UNSIGNED PCM");
    // Signed8 and Linear16 share one name. Only bps tells them apart, and ChooseCoding and
    // VoiceFormatBlock match on both.
    case TVoiceCoding::Signed8:
    case TVoiceCoding::Linear16: return QStringLiteral("SIGNED PCM");
    case TVoiceCoding::ULaw: return QStringLiteral("ULAW");
    case TVoiceCoding::ALaw: return QStringLiteral("ALAW");
    case TVoiceCoding::ImaAdpcm4: return QStringLiteral("IMA ADPCM");
    }
    return {};
}

// "at+vsm=" and the values with the line's separator, empty ones left out.
QString VsmCommand(const TCompressionRec& rec, QChar separator)
{
    QStringList values;
    // With cml 128, vsr 8000 and an empty scs and sel, this gives "at+vsm=128,8000".
    for (const TShortString30* f : {&rec.cml, &rec.vsr, &rec.scs, &rec.sel}) {
        if (f->Length > 0) values << f->Text();
    }
    return QStringLiteral("at+vsm=") + values.join(separator);
}

// The item of a 7-item line cut to its first value ("0-255" -> "0").
QString FirstValue(const QString& item)
{
    if (item.contains(QLatin1Char(','))) return item.section(QLatin1Char(','), 0, 0);
    return item.section(QLatin1Char('-'), 0, 0);
}

// One record per coding the personality streams, in the order of its
// AT+VSM=? reply; the reply gives the modem's own name, timing marker and
// silence values, the personality the truth about the samples.
std::vector<TCompressionRec> ReadCodings(const TPersonality& personality, const QString& reply)
{
    std::vector<TCompressionRec> rows;
    QList<int> done;
    auto add = [&](int cml, const QStringList& items, QChar separator) {
        // Both callers pass only keys that are present in personality.codings.
        const TCodingOffer& offer = personality.codings[cml];
        TCompressionRec rec;
        rec.Name = NormalisedName(offer.coding);
        rec.cml = QString::number(cml);
        // Without reply items, the modem-side name falls back to the normalised name, and tm, scs
        // and sel stay empty.
        rec.cmid = items.size() > 1 ? items[1] : rec.Name.Text();
        rec.bps = QString::number(BitsPerSample(offer.coding));
        if (items.size() >= 5) rec.tm = items[3];
        QStringList rates;
        for (int r : offer.rates) rates << QString::number(r);
        // The rate comes from the personality's own rates, not from the reply.
        rec.vsr = ChooseSampleRate(rec.bps.Text(), rates.join(QLatin1Char(',')));
        if (items.size() >= 7) {
            rec.scs = FirstValue(items[5]);
            rec.sel = FirstValue(items[6]);
        }
        rec.VsmCommand = VsmCommand(rec, separator);
        rows.push_back(rec);
        done << cml;
    };
    // Splitting on runs of CR and LF drops blank lines. Each line is parsed on its own, with its
    // own separator.
    for (const QString& raw : reply.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        QChar separator;
        const QStringList items = SplitVsmItems(raw.trimmed(), separator);
        bool ok = false;
        const int cml = items.value(0).toInt(&ok);
        // Codings the simulator cannot stream are refused by AT+VSM=: not usable.
        if (ok && personality.codings.contains(cml) && !done.contains(cml)) add(cml, items, separator);
    }
    // Codings that the reply did not mention are still recorded after those from the reply, in the
    // container's order and with comma separators. If AT+VSM=? was refused, every coding comes
    // from here.
    for (auto it = personality.codings.cbegin(); it != personality.codings.cend(); ++it) {
        if (!done.contains(it.key())) add(it.key(), {}, QLatin1Char(','));
    }
    return rows;
}

// The wizard's order of preference: 8-bit linear, then the laws, then wider
// and compressed codings; row 0 when none is offered.
int ChooseCoding(const std::vector<TCompressionRec>& rows)
{
    // The first preference that matches any row wins, and within it the lowest row index. A null
    // width accepts any bps, so IMA ADPCM matches at whatever width it reports.
    static const std::pair<const char*, const char*> Preferences[] = {
        {"UNSIGNED PCM", "8"}, {"SIGNED PCM", "8"},    {"ULAW", "8"},       {"ALAW", "8"},
        {"SIGNED PCM", "16"},  {"UNSIGNED PCM", "16"}, {"IMA ADPCM", nullptr}, {"ADPCM", "4"},
    };
    for (const auto& [name, bits] : Preferences) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].Name.Equals(name) && (bits == nullptr || rows[i].bps.Equals(bits))) return int(i);
        }
    }
    // -1 comes back only when there are no rows at all.
    return rows.empty() ? -1 : 0;
}

// The format block of the codec format that plays the modem's voice; none
// when the codec layer has no such format.
std::optional<TdeWaveFormat> VoiceFormatBlock(const TCompressionRec& rec)
{
    bool bitsOk = false;
    bool rateOk = false;
    const int bits = rec.bps.Text().toInt(&bitsOk);
    const int rate = rec.vsr.Text().toInt(&rateOk);
    if (!bitsOk || !rateOk || bits <= 0 || rate <= 0) return std::nullopt;
    // IMA ADPCM gets a block only at 4 bits and 8000 Hz.
    if (rec.Name.Equals("IMA ADPCM")) {
        if (bits != 4 || rate != 8000) return std::nullopt;
        return ModemImaAdpcmBlock(8000);
    }
    // These are the WAVE format tags: 1 for PCM, 6 for A-law and 7 for mu-law. PCM may have any
    // multiple of 8 bits, and the laws only 8. For example, 16-bit PCM at 7200 Hz gets a block
    // align of 2 and 14400 bytes per second.
    std::uint16_t tag = 0;
    if (rec.Name.Equals("UNSIGNED PCM") || rec.Name.Equals("SIGNED PCM")) tag = 1;
    if (rec.Name.Equals("ULAW")) tag = 7;
    if (rec.Name.Equals("ALAW")) tag = 6;
    if (tag == 0 || bits % 8 != 0 || (tag != 1 && bits != 8)) return std::nullopt;
    TdeWaveFormat f;  // the default block with the seven header fields replaced
    f.SetFormatTag(tag);
    f.SetChannels(1);
    f.SetSamplesPerSec(std::uint32_t(rate));
    f.SetBlockAlign(std::uint16_t(bits / 8));
    f.SetAvgBytesPerSec(std::uint32_t(rate * (bits / 8)));
    f.SetBitsPerSample(std::uint16_t(bits));
    f.SetExtraSize(0);
    if (f.Description().isEmpty()) return std::nullopt;
    return f;
}

// What the wizard writes when the modem fails the voice check.
void WriteNoVoice(TIniFile& ini)
{
    // Each listed Modem key is stored as "none", and the Params section turns voice features off.
    for (const char* key : {"VoiceMode", "InitVoice", "DisCallerId", "ForCallerId", "UnfCallerId", "Distinctive",
                            "SpeakerVol", "LineSel_T", "LineSel_T#", "BeepTone", "SilenceTimer", "ToneGeneration",
                            "VoiceProcess", "VoiceTrx", "VoiceRec", "RecGain", "SpeakerOn", "SpeakerOff", "MicGain",
                            "SpeakerGain"}) {
        ini.WriteString(ModemSection, QLatin1String(key), QStringLiteral("none"));
    }
    ini.WriteBool(ParamsSection, QStringLiteral("Voicefeatures"), false);
    ini.WriteInteger(ParamsSection, QStringLiteral("Timeout"), 4);
}

}  // namespace

TWrittenProfile WriteWizardProfile(const TPersonality& personality, const QString& home, int port,
                                   const QString& device)
{
    // QDir::mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(home)) throw std::runtime_error("cannot create the folder " + home.toStdString());
    const QDir dir(home);
    TIniFile ini(dir.filePath(QStringLiteral("qvr.ini")));
    TDialogue modem(personality);
    TWrittenProfile written;

    // Discovery starts from an empty Modem section and asks the modem who it is.
    ini.EraseSection(ModemSection);
    // E0 turns command echo off before the queries; the result is not checked.
    modem.Send(QStringLiteral("atE0"));
    const TModemParams identity = [&] {
        TModemParams p;
        // Each identity tries the +G query first, then the +F one; the model also tries ATI4 last.
        p.Model = Identity(modem, {"AT+GMM?", "AT+FMM?", "ATI4"}, QStringLiteral("Unspecified model"));
        p.Manufacturer = Identity(modem, {"AT+GMI?", "AT+FMI?"}, QStringLiteral("Unspecified manufacturer"));
        p.DriverDate = Identity(modem, {"AT+GMR?", "AT+FMR?"}, QStringLiteral("Unspecified driver"));
        p.Port = port;
        return p;
    }();
    const TModemParams commands = DefaultCommandSet(identity);
    // The Ports section maps "COM<port>" to the device, so port 3 is stored under the key "COM3".
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(port), device);
    ini.WriteString(ModemSection, QStringLiteral("DriverDate"), identity.DriverDate);
    ini.WriteString(ModemSection, QStringLiteral("Manufacturer"), identity.Manufacturer);
    ini.WriteString(ModemSection, QStringLiteral("DeviceDesc"), QString());
    ini.WriteString(ModemSection, QStringLiteral("Model"), identity.Model);
    ini.WriteString(ModemSection, QStringLiteral("Reset"), commands.Reset);
    ini.WriteString(ModemSection, QStringLiteral("answer"), commands.Answer);
    ini.WriteString(ModemSection, QStringLiteral("monitor"), QString());
    ini.WriteInteger(ModemSection, QStringLiteral("port"), port);

    // && stops at the first refused command, so the later ones are not sent. After all three
    // succeed, the interpreter stays in voice class for the rest of the dialogue.
    written.voice = modem.Send(QStringLiteral("at")) && modem.Send(QStringLiteral("at+fclass=8")) &&
                    modem.Send(QStringLiteral("at+vls=0"));
    if (!written.voice) {
        WriteNoVoice(ini);
        // Returning here leaves the codings empty and writes no coding, gain or line keys.
        return written;
    }

    ini.WriteBool(ParamsSection, QStringLiteral("Voicefeatures"), true);
    ini.WriteString(ModemSection, QStringLiteral("VoiceMode"), commands.VoiceMode);
    // A command the modem refuses is stored as "none".
    auto tested = [&](const char* key, const QString& command) {
        // The command really is sent, so any interpreter state it changes carries over to the
        // commands sent after it.
        ini.WriteString(ModemSection, QLatin1String(key), modem.Send(command) ? command : QStringLiteral("none"));
    };
    tested("InitVoice", commands.InitVoice);
    tested("DisCallerId", commands.DisCallerId);
    tested("ForCallerId", commands.ForCallerId);
    tested("UnfCallerId", commands.UnfCallerId);
    tested("Distinctive", commands.Distinctive);

    // The voice codings, the one to record with and its codec format.
    written.codings = ReadCodings(personality, modem.Query(QStringLiteral("at+vsm=?")).value_or(QString()));
    const QString compressionsFile = dir.filePath(QStringLiteral("Compressions.d"));
    // A failure here throws, and nothing after this point is written.
    if (!WriteCompressionRecords(compressionsFile, written.codings))
        throw std::runtime_error("cannot write " + compressionsFile.toStdString());
    ini.EraseSection(QStringLiteral("Modem compressions"));
    // There is one key per row ("0", "1", ...), whose value is seven comma-joined fields. A row
    // with an empty tm, scs and sel gives, for example, "UNSIGNED PCM,128,8,,8000,,".
    for (std::size_t i = 0; i < written.codings.size(); ++i) {
        const TCompressionRec& r = written.codings[i];
        const QStringList fields{r.Name.Text(), r.cml.Text(), r.bps.Text(), r.tm.Text(),
                                 r.vsr.Text(),  r.scs.Text(), r.sel.Text()};
        ini.WriteString(QStringLiteral("Modem compressions"), QString::number(i), fields.join(QLatin1Char(',')));
    }
    written.chosenRow = ChooseCoding(written.codings);
    ini.EraseSection(QStringLiteral("Modem compression"));
    // This happens only when the personality offers no codings at all.
    if (written.chosenRow < 0) {
        ini.WriteString(ModemSection, QStringLiteral("VoiceCompression"), QStringLiteral("at+vsm=none"));
        ini.WriteInteger(ModemSection, QStringLiteral("SamplingFreq"), 0);
        ini.WriteString(ParamsSection, QStringLiteral("Compression"), QString());
    } else {
        const TCompressionRec& chosen = written.codings[std::size_t(written.chosenRow)];
        ini.WriteString(ModemSection, QStringLiteral("VoiceCompression"), chosen.VsmCommand.Text());
        ini.WriteInteger(ParamsSection, QStringLiteral("Compression"), written.chosenRow);
        // Without a format block, the "Modem compression" section stays erased and modemFormat
        // keeps its default.
        if (const std::optional<TdeWaveFormat> block = VoiceFormatBlock(chosen)) {
            written.modemFormat = block->Description();
            ini.WriteString(QStringLiteral("Modem compression"), QStringLiteral("Desc"), written.modemFormat);
            ini.WriteBinaryStream(QStringLiteral("Modem compression"), QStringLiteral("Bin"), block->ToBytes());
        }
    }

    ini.WriteString(ModemSection, QStringLiteral("LineSel_T"), commands.LineSelT);
    ini.WriteString(ModemSection, QStringLiteral("LineSel_T#"), QStringLiteral("ok"));
    // Silence is detected by the program, never by the modem.
    ini.WriteString(ModemSection, QStringLiteral("SilenceTimer"), QStringLiteral("none"));
    ini.WriteString(ModemSection, QStringLiteral("ToneGeneration"), commands.ToneGeneration);
    ini.WriteString(ModemSection, QStringLiteral("VoiceProcess"), commands.VoiceProcess);
    ini.WriteString(ModemSection, QStringLiteral("VoiceTrx"), commands.VoiceTrx);
    ini.WriteString(ModemSection, QStringLiteral("VoiceRec"), commands.VoiceRec);

    // Gain and volume: the middle of the range the modem reports.
    auto range = [&](const QString& query, const QString& prefix, const char* minKey, const char* maxKey,
                     const char* key, const QString& command) {
        // A refused query stores "none" for the command and writes no min or max keys.
        const std::optional<QString> reply = modem.Query(query);
        if (!reply) {
            ini.WriteString(ModemSection, QLatin1String(key), QStringLiteral("none"));
            return;
        }
        // Both start at 0, so a reply without '-' gives the command "…=0". A reversed range gives
        // -1 and -1, and (-1 + -1) / 2 = -1.
        int min = 0;
        int max = 0;
        ParseGainRange(*reply, prefix, min, max);
        ini.WriteInteger(ModemSection, QLatin1String(minKey), min);
        ini.WriteInteger(ModemSection, QLatin1String(maxKey), max);
        // "(0-255)" gives (0 + 255) / 2 = 127, so the command becomes "at+vgr=127".
        ini.WriteString(ModemSection, QLatin1String(key), command + QString::number((min + max) / 2));
    };
    range(QStringLiteral("at+VGR=?"), QStringLiteral("+VGR:"), "vgrMin", "vgrMax", "RecGain",
          QStringLiteral("at+vgr="));
    range(QStringLiteral("at+VGT=?"), QStringLiteral("+VGT:"), "vgtMin", "vgtMax", "SpeakerVol",
          QStringLiteral("at+vgt="));

    tested("SpeakerOn", commands.SpeakerOn);
    tested("SpeakerOff", commands.SpeakerOff);
    tested("MicGain", commands.MicGain);
    tested("SpeakerGain", commands.SpeakerGain);

    // UseLine repeats the line-select command, and Timeout is the same 4 that the no-voice path
    // writes.
    ini.WriteString(ParamsSection, QStringLiteral("UseLine"), commands.LineSelT);
    ini.WriteString(ParamsSection, QStringLiteral("UseLineRes"), QStringLiteral("ok"));
    ini.WriteInteger(ParamsSection, QStringLiteral("Timeout"), 4);
    return written;
}

}  // namespace qvr::modemsim
