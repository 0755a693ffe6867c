// qvrClose: asks a running Quorvel to end, as the end of the desktop session
// would (a call being recorded is stopped and catalogued first), and returns
// once it has ended. Exit 0 when it ended or none was running; 1, with a line
// on standard error, when it was still running after a minute.

#include "platform/InstanceIdentity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = 60000;

// The process that listens on the connected socket's other end.
pid_t ListeningProcess(qintptr socket)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
    return cred.pid;
}

// Ended: gone, or a zombie its parent has not collected yet.
bool Running(pid_t pid)
{
    if (pid <= 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    if (name < 0 || name + 2 >= line.size()) return false;
    const char state = line[name + 2];
    return state != 'Z' && state != 'X';
}

// Waits until `pid` has ended, at most `ms` milliseconds; true when it has.
bool WaitForEnd(pid_t pid, int ms)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        // Readable once the process has ended.
        pollfd p{fd, POLLIN, 0};
        int n;
        while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
        }
        ::close(fd);
        return n > 0;
    }
    // A kernel without pidfd_open: look now and then.
    QElapsedTimer clock;
    clock.start();
    while (Running(pid) && clock.elapsed() < ms) QThread::msleep(10);
    return !Running(pid);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = qvr::instance::ChannelPath();
    if (path.isEmpty()) return 0;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(2000)) return 0;
    const pid_t program = ListeningProcess(socket.socketDescriptor());
    socket.write(qvr::instance::kClose);
    socket.waitForBytesWritten(2000);
    // The program keeps the connection until it has written everything and
    // goes; then the process itself ends.
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QLocalSocket::ConnectedState && clock.elapsed() < kPatienceMs) {
        socket.waitForReadyRead(static_cast<int>(kPatienceMs - clock.elapsed()));
        socket.readAll();
    }
    const int left = static_cast<int>(std::max<qint64>(0, kPatienceMs - clock.elapsed()));
    const bool ended = socket.state() != QLocalSocket::ConnectedState && (program <= 0 || WaitForEnd(program, left));
    if (!ended) {
        std::fprintf(stderr, "qvrClose: Quorvel (process %d) has not ended after %d seconds\n", int(program),
                     kPatienceMs / 1000);
        return 1;
    }
    return 0;
}
