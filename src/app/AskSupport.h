#pragma once
// "Report a problem": the user describes the problem, and the report goes
// to the maker's support through the user's mail program with the modem's
// diagnostics and the program's settings.

#include "platform/MapiMail.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qvr {

class TQueryMemo;

class TfmAskSupport : public QDialog {
    Q_OBJECT
public:
    explicit TfmAskSupport(QWidget* parent = nullptr);

    // OK: the log saved, diagnostics run, and the report mailed (see the
    // .cpp); then the dialog closes. Cancel closes it and does nothing.
    void BtnOkClick();

    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;  // the description
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    TMAPIMail MAPIMail1;

    // What the report needs of modules created after it: the diagnostics
    // run and the "Query Modem" window it fills.
    std::function<void()> RunDiagnostics;
    TQueryMemo* QueryMemo = nullptr;

    static const QString kText;
    static const QString kSubject;  // "QVR v1.8.3 support"
};

}  // namespace qvr
