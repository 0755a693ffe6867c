// qvrClose: asks a running Quorvel to close, as a click on its close box
// would, and waits until it has handled the request. Always exits 0.

#include "platform/InstanceIdentity.h"

#include <QCoreApplication>
#include <QLocalSocket>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = qvr::instance::ChannelPath();
    if (path.isEmpty()) return 0;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(2000)) return 0;
    socket.write(qvr::instance::kClose);
    socket.waitForBytesWritten(2000);
    // Handling may include a question to the user: wait for the answer as
    // long as it takes, or until the program is gone.
    while (socket.state() == QLocalSocket::ConnectedState && !socket.canReadLine()) {
        if (!socket.waitForReadyRead(-1)) break;
    }
    return 0;
}
