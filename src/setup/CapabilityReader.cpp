#include "setup/CapabilityReader.h"

#include "engine/ModemEngine.h"
#include "log/Monitor.h"
#include "platform/Errors.h"
#include "profile/ProgramState.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"
#include "setup/QueryMemo.h"
#include "setup/SetupMessages.h"

#include <vector>

namespace qvr {

namespace {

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

TfmParse::TfmParse(TfmModem& modem, TQueryMemo& memo, TSetupMessages& messages)
    : modem_(modem), memo_(memo), messages_(messages)
{
}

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
    if (IniFile->SectionExists(ini::kModemCompressions)) IniFile->EraseSection(ini::kModemCompressions);
    for (const QString& memoLine : memo_.Lines()) {
        const QString line = TrimBlanks(memoLine);
        if (line.isEmpty() || !Parser.ParseVsmLine(line)) continue;
        Parser.Current.VsmCommand = Parser.BuildVsmCommand();
        IniFile->WriteString(ini::kModemCompressions, QString::number(rows.size()),
                             ModemCompressionsLine(Parser.Current));
        rows.push_back(Parser.Current);
        if (display) messages_.Message(CodingText(Parser.Current));
    }
    // The table is replaced as a whole, also by an empty one.
    if (!WriteCompressionRecords(AppFile(QStringLiteral("Compressions.d")), rows))
        throw EFileInOutError(QStringLiteral("Cannot write %1").arg(AppFile(QStringLiteral("Compressions.d"))).toStdString());
    IniFile->UpdateFile();
    if (!rows.empty()) return true;

    messages_.Error(QStringLiteral("None modem compression can be recognized"));
    if (!display) {
        ModemParams.VoiceCompression = QStringLiteral("at+vsm=none");
        IniFile->WriteString(ini::kModem, ini::modem::kVoiceCompression, ModemParams.VoiceCompression);
        IniFile->WriteInteger(ini::kModem, ini::modem::kSamplingFreq, 0);
        IniFile->WriteString(ini::kParams, ini::params::kCompression, QString());
    }
    return false;
}

bool TfmParse::ReadLineSelection()
{
    memo_.Clear();
    QString reply;
    modem_.QueryModem(QStringLiteral("at+vls=?"), reply);
    memo_.Append(reply);
    IniFile->WriteString(ini::kModem, ini::modem::kLineSelT, ModemParams.LineSelT);
    IniFile->WriteString(ini::kModem, ini::modem::kLineSelTRes, QStringLiteral("ok"));
    return true;
}

}  // namespace qvr
