#pragma once
// The "Save as" dialog: the format the marked recordings are saved in (a
// format this system cannot write is listed, but cannot be chosen), the bit
// rate of a lossy one, and the folder they go to.

#include "audio/export/AudioExport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace qvr {

class TSaveAsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSaveAsForm(QWidget* parent = nullptr);

    // Before it shows: how many recordings, and the folder offered.
    void Prepare(int count, const QString& folder);
    TExportChoice Choice() const;
    QString Folder() const;
    void SelectFormat(TExportFormat format);

    QLabel* lbWhat = nullptr;
    QComboBox* cbFormat = nullptr;
    QSpinBox* seKbps = nullptr;
    QLineEdit* edFolder = nullptr;
    QToolButton* sbFolder = nullptr;
    QPushButton* BtnOk = nullptr;

private:
    void FormatChanged();
    // Each lossy format's bit rate as last set in this session.
    int kbps_[4] = {0, 0, 0, 0};
};

}  // namespace qvr
