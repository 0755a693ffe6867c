/*
 * A dialog class whose whole content is set up in its constructor.
 */
#pragma once

#include <QDialog>

namespace qvr {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace qvr
