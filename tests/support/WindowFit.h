#pragma once
// Checks that a shown window's texts fit their controls in the font in use,
// and keeps a picture of it as a test artefact.

#include <QString>
#include <QStringList>

class QWidget;

namespace qvr::test {

// Every visible label, button, check box, group-box title, tab and header
// section of `window` whose text is wider or taller than its room, one line
// each ("Label2 'INCOMING CALL': text 104 x 14, room 97 x 17").
QStringList ClippedTexts(QWidget* window);

// The window's picture in <build>/test-artefacts/window-fit/<scale>/<name>.png;
// the file's path.
QString SaveWindowPicture(QWidget* window, const QString& name);

// The text scale of this run: the font resolution against 96 dpi.
QString ScaleName();

}  // namespace qvr::test
