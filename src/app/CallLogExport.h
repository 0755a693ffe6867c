#pragma once
// The call log written out: File > "Export call log..." asks where, and
// `qvr --export-calls FILE` does it without a window (FILE "-": standard
// output).

#include "library/catalogue/CallLog.h"

#include <QObject>
#include <QString>

namespace qvr {

class TfmQvr;
class TRecordingsLibrary;
struct TStartOptions;

class TCallLogExport : public QObject {
    Q_OBJECT
public:
    TCallLogExport(TfmQvr& window, TRecordingsLibrary& library);

    // The phone book's name for a number; empty when it has none.
    TBookLookup BookName;

    // "Export call log...": asks for a file, writes every catalogued call.
    void ExportCallLog1Execute();

    static const QString kCaption;  // "Export call log"

private:
    TfmQvr& window_;
    TRecordingsLibrary& library_;
};

// qvr --export-calls FILE: 0 when written, 2 (the reason on standard
// error) when the catalogue can not be read or FILE not written; FILE is
// then as it was. Names come from the phone book when there is one.
int RunExportCalls(int argc, char** argv, const TStartOptions& options);

}  // namespace qvr
