#include "platform/InstanceChannel.h"

#include "platform/InstanceIdentity.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <sys/socket.h>

namespace qvr {

bool PeerIsSameUser(qintptr socketDescriptor)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

TInstanceChannel::TInstanceChannel(QString appDir, QObject* parent)
    : QObject(parent), appDir_(std::move(appDir)), path_(instance::ChannelPath(appDir_))
{
}

TInstanceChannel::~TInstanceChannel()
{
    if (server_) server_->close();
}

bool TInstanceChannel::ClaimOrRestoreOther()
{
    if (path_.isEmpty()) return true;  // no private runtime folder: run without the guard
    // Listening on a path silently replaces a running instance's socket, so
    // connect first, and let only one start at a time do the check-then-listen.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    lock.tryLock(10000);
    QLocalSocket probe;
    probe.connectToServer(path_);
    if (probe.waitForConnected(2000)) {
        probe.write(instance::kRestore);
        probe.waitForBytesWritten(2000);
        probe.waitForReadyRead(5000);
        return false;
    }
    QLocalServer::removeServer(path_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) return true;
    connect(server_, &QLocalServer::newConnection, this, &TInstanceChannel::OnNewConnection);
    return true;
}

void TInstanceChannel::OnNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnRequest(socket); });
        if (socket->canReadLine()) OnRequest(socket);
    }
}

void TInstanceChannel::OnRequest(QLocalSocket* socket)
{
    // A request can run the event loop (the close asks the user); a closer
    // that gives up meanwhile takes its socket with it.
    const QPointer<QLocalSocket> alive(socket);
    while (alive && socket->canReadLine()) {
        const QByteArray line = socket->readLine(64);
        if (line == instance::kRestore) emit RestoreRequested();
        else if (line == instance::kClose) emit CloseRequested();
        else continue;
        if (!alive) return;
        socket->write(instance::kDone);
        socket->flush();
    }
}

}  // namespace qvr
