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

TInstanceChannel::TInstanceChannel(QObject* parent) : QObject(parent), path_(instance::ChannelPath()) {}

TInstanceChannel::~TInstanceChannel()
{
    if (server_) server_->close();
}

bool TInstanceChannel::ClaimOrRestoreOther(bool restore)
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
        if (!restore) return false;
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
    // A request runs the event loop (the program ends, a window comes up):
    // the peer may give up meanwhile and its socket be deleted.
    const QPointer<QLocalSocket> peer(socket);
    while (peer && peer->canReadLine()) {
        const QByteArray line = peer->readLine(64);
        if (line == instance::kClose) {
            // The closer is answered by the end of the program: its
            // connection closes when the channel goes, after everything is
            // written.
            emit CloseRequested();
            continue;
        }
        if (line != instance::kRestore) continue;
        emit RestoreRequested();
        if (!peer || peer->state() != QLocalSocket::ConnectedState) return;
        peer->write(instance::kDone);
        peer->flush();
    }
}

}  // namespace qvr
