#pragma once
// The main window's mail and support commands: "Email wav file to..." (File
// menu, the list's pop-up, the "Email to" button) hands the chosen
// recordings to the user's mail program; "Diagnostics" (Options menu)
// questions the modem; "Report a problem..." (Help menu) shows the
// problem-report dialog.

#include "platform/MapiMail.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace qvr {

class TDiagnostics;
class TfmAskSupport;
class TfmQvr;
class TQueryMemo;
class TRecordingsLibrary;

// "Hello,", two empty lines, "Recorded with Quorvel" and the maker's web
// address, each line ended by "\n".
QString RecordingMailBody(const QString& webAddress);

class TMailActions : public QObject {
    Q_OBJECT
public:
    TMailActions(TfmQvr& window, TRecordingsLibrary& library, TDiagnostics& diagnostics, TQueryMemo& queryMemo,
                 TfmAskSupport& askSupport);
    ~TMailActions() override;

    // "Email wav file to...": the marked recordings, or the current one,
    // whose files exist, as attachments of a message the user completes in
    // the mail program. Files larger than kCompressOffer together are
    // offered compressed (Opus at 16 kbit/s), written into kCompressedFolder.
    void acEmailExecute();
    static constexpr qint64 kCompressOffer = 10'000'000;
    static const QString kCompressedFolder;  // "Mail" in the program folder
    // "Diagnostics".
    void DiagnosticsClick();
    // "Report a problem...".
    void ReportProblemClick();

    TMAPIMail MAPIMail1;

private:
    // The attachments in their compressed form, or nullopt when the user
    // cancelled (or a file could not be compressed: the user was told).
    std::optional<QStringList> OfferCompressed(const QStringList& files);

    TfmQvr& window_;
    TRecordingsLibrary& library_;
    TDiagnostics& diagnostics_;
    TfmAskSupport& askSupport_;
};

}  // namespace qvr
