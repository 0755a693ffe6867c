#include "app/QvrApplication.h"

#include "platform/Prompts.h"

namespace qvr {

TQvrApplication::TQvrApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvel"));
    setApplicationDisplayName(QStringLiteral("Quorvel"));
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
    return false;
}

}  // namespace qvr
