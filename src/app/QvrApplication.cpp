/*
 * Names the application, gives it its icon and wraps every event delivery, so an exception
 * escaping a handler ends up in an error box.
 */
#include "app/QvrApplication.h"

#include "app/shell/TrayIcon.h"
#include "platform/Prompts.h"

#include <QIcon>

namespace qvr {

TQvrApplication::TQvrApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvel"));
    setApplicationDisplayName(QStringLiteral("Quorvel"));
    // Ties the windows to the installed menu entry and its icon.
    setDesktopFileName(QStringLiteral("quorvel"));
    // The theme's icon when there is one, else the first drawn tray icon.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("quorvel"), DrawStaticTrayIcons().front()));
    // Closing the last window does not end the program.
    setQuitOnLastWindowClosed(false);
}

bool TQvrApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Prompts().ShowError(QString::fromStdString(e.what()));
    } catch (...) {
        Prompts().ShowError(QStringLiteral("Unknown error"));
    }
    // Reached only after an exception: the event counts as not handled.
    return false;
}

}  // namespace qvr
