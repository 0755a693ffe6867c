#pragma once
// The "Query Modem" window: the modem's raw reply to the last capability
// query, which a developer may edit and have parsed again.

#include "setup/QueryMemo.h"

#include <QWidget>

class QPlainTextEdit;

namespace qvr {

class TfmQueryModem final : public QWidget, public TQueryMemo {
    Q_OBJECT
public:
    explicit TfmQueryModem(QWidget* parent = nullptr);

    void Clear() override;
    void Append(const QString& text) override;
    QStringList Lines() const override;

    QPlainTextEdit* Memo1 = nullptr;
};

extern TfmQueryModem* fmQueryModem;

}  // namespace qvr
