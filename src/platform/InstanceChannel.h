#pragma once
// Single-instance channel of the main program: the first start listens,
// a later start asks it to restore its window, the closer asks it to close.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace qvr {

class TInstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit TInstanceChannel(QObject* parent = nullptr);
    ~TInstanceChannel() override;

    // True when this process is the only instance and now listens. False when
    // another instance runs: it has been asked to restore its window (unless
    // `restore` is false).
    bool ClaimOrRestoreOther(bool restore = true);

signals:
    // Answered when the handler returns, unless the peer went away meanwhile.
    void RestoreRequested();
    // Never answered: the closer's connection stays open until the channel
    // is destroyed, which is how the closer learns that the program ended.
    void CloseRequested();

private:
    void OnNewConnection();
    void OnRequest(QLocalSocket* socket);

    QString path_;
    QLocalServer* server_ = nullptr;
};

// True when the peer of the connected local socket runs as this user.
bool PeerIsSameUser(qintptr socketDescriptor);

}  // namespace qvr
