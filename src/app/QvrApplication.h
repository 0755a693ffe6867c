#pragma once

#include <QApplication>

namespace qvr {

// The application object: an exception that no handler caught ends the
// operation in progress and is shown in a message box with its text.
class TQvrApplication : public QApplication {
    Q_OBJECT
public:
    TQvrApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qvr
