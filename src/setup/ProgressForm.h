#pragma once
// The small window that shows the progress of the port scan; it stays on
// top, centred on the main window, without title-bar buttons.

#include "setup/ModemDiscovery.h"

#include <QWidget>

class QProgressBar;

namespace qvr {

class TProgressForm final : public QWidget, public TDiscoveryProgress {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* mainWindow = nullptr);

    void Begin(const QString& caption) override;
    void SetPosition(int percent) override;
    void End() override;

    QProgressBar* ProgressBar1 = nullptr;

private:
    QWidget* mainWindow_;
};

}  // namespace qvr
