#include "setup/CapabilityReader.h"

#include "engine/ModemEngine.h"
#include "log/Monitor.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "profile/ProgramState.h"
#include "settings/config/IniFile.h"
#include "settings/config/IniSections.h"
#include "setup/QueryMemo.h"

#include <vector>

namespace qvr {

TfmParse* fmParse = nullptr;

namespace {

const QString kCodingsSection = QStringLiteral("Modem compressions");

QString CodingText(const TCompressionRec& c)
{
    const QChar cr(u'\r');
    return QStringLiteral("cml : ") + c.cml.Text() + cr + QStringLiteral("cmid : ") + c.cmid.Text() + cr +
           QStringLiteral("bps : ") + c.bps.Text() + cr + QStringLiteral("tm : ") + c.tm.Text() + cr +
           QStringLiteral("vsr : ") + c.vsr.Text() + cr + QStringLiteral("scs : ") + c.scs.Text() + cr +
           QStringLiteral("sel : ") + c.sel.Text() + cr + QStringLiteral("Description : ") + c.Name.Text() + cr +
           QStringLiteral("VSM command : ") + c.VsmCommand.Text() + cr;
}

}  // namespace

TfmParse::TfmParse(TfmModem& modem, TQueryMemo& memo) : modem_(modem), memo_(memo) {}

bool TfmParse::ReadModemCodings(bool display)
{
    if (!display) {
        memo_.Clear();
        QString reply;
        modem_.QueryModem(QStringLiteral("at+vsm=?"), reply);
        memo_.Append(reply);
    }
    Log(QStringLiteral("at+vsm=?"));

    std::vector<TCompressionRec> rows;
    if (IniFile->SectionExists(kCodingsSection)) IniFile->EraseSection(kCodingsSection);
    for (const QString& memoLine : memo_.Lines()) {
        const QString line = TrimBlanks(memoLine);
        if (line.isEmpty() || !Parser.ParseVsmLine(line)) continue;
        Parser.Current.VsmCommand = Parser.BuildVsmCommand();
        IniFile->WriteString(kCodingsSection, QString::number(rows.size()), ModemCompressionsLine(Parser.Current));
        rows.push_back(Parser.Current);
        if (display) Prompts().ShowMessage(CodingText(Parser.Current));
    }
    // The table is replaced as a whole, also by an empty one.
    if (!WriteCompressionRecords(AppFile(QStringLiteral("Compressions.d")), rows))
        throw EFileInOutError(QStringLiteral("Cannot write %1").arg(AppFile(QStringLiteral("Compressions.d"))).toStdString());
    IniFile->UpdateFile();
    if (!rows.empty()) return true;

    Prompts().ShowError(QStringLiteral("None modem compression can be recognized"));
    if (!display) {
        ModemParams.VoiceCompression = QStringLiteral("at+vsm=none");
        IniFile->WriteString(kIniModem, QStringLiteral("VoiceCompression"), ModemParams.VoiceCompression);
        IniFile->WriteInteger(kIniModem, QStringLiteral("SamplingFreq"), 0);
        IniFile->WriteString(QStringLiteral("Params"), QStringLiteral("Compression"), QString());
    }
    return false;
}

bool TfmParse::ReadLineSelection()
{
    memo_.Clear();
    QString reply;
    modem_.QueryModem(QStringLiteral("at+vls=?"), reply);
    memo_.Append(reply);
    IniFile->WriteString(kIniModem, QStringLiteral("LineSel_T"), ModemParams.LineSelT);
    IniFile->WriteString(kIniModem, QStringLiteral("LineSel_T#"), QStringLiteral("ok"));
    return true;
}

}  // namespace qvr
