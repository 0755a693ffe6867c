#pragma once
// The format chooser of the codec layer: a list of format tags and, for the
// selected tag, the formats its driver offers. It opens on a given format.
// Shown through Prompts().ExecDialog (objectName "FormatChooser"; the lists
// are "cbFormatTag" and "cbFormat").

#include "audio/acm/AcmTypes.h"

#include <QDialog>

#include <vector>

class QComboBox;

namespace qvr {

class TFormatChooser : public QDialog {
    Q_OBJECT
public:
    TFormatChooser(QWidget* parent, const QString& title, const acm::TFormatFields& current);

    // The format selected now.
    acm::TFormatFields Selected() const;

private:
    struct TTag {
        QString Name;
        std::vector<QString> Texts;
        std::vector<acm::TFormatFields> Formats;
    };

    void FillFormats(int tag);

    std::vector<TTag> tags_;
    QComboBox* cbFormatTag_;
    QComboBox* cbFormat_;
};

}  // namespace qvr
