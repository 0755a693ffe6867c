#pragma once
// The format chooser answered as a user picking G.711 mu-law at 8000
// samples/s, mono (a handler for TScriptedPrompts::DialogHandlers).

#include "audio/acm/FormatChooser.h"

#include <QComboBox>

namespace qvr::test {

inline int ChooseMuLaw8000Mono(QDialog& d)
{
    auto& chooser = static_cast<TFormatChooser&>(d);
    auto* tags = d.findChild<QComboBox*>("cbFormatTag");
    tags->setCurrentIndex(tags->findText("G.711 mu-law"));
    auto* formats = d.findChild<QComboBox*>("cbFormat");
    for (int i = 0; i < formats->count(); ++i) {
        formats->setCurrentIndex(i);
        if (chooser.Selected().SamplesPerSec == 8000 && chooser.Selected().Channels == 1) break;
    }
    return QDialog::Accepted;
}

}  // namespace qvr::test
