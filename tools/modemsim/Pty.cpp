#include "Pty.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace qvr::modemsim {

namespace {

std::runtime_error SystemError(const char* what)
{
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

TPty::TPty(const QString& linkPath, QObject* parent) : QObject(parent)
{
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) throw SystemError("posix_openpt");
    if (grantpt(fd_) != 0 || unlockpt(fd_) != 0) {
        ::close(fd_);
        throw SystemError("unlockpt");
    }
    devicePath_ = QString::fromLocal8Bit(ptsname(fd_));
    // A pair whose device was never opened does not report a hang-up, so it
    // would look as if a program had it open: open and close it once.
    const int device = ::open(ptsname(fd_), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (device >= 0) ::close(device);
    // Raw both ways: no echo by the line discipline, CR stays CR. Settings
    // made on this side apply to the device; a program that opens it sets
    // its own mode anyway.
    termios tio{};
    if (tcgetattr(fd_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
    }
    if (!linkPath.isEmpty()) {
        const QFileInfo existing(linkPath);
        if (existing.isSymLink()) QFile::remove(linkPath);
        else if (existing.exists()) {
            ::close(fd_);
            throw std::runtime_error(linkPath.toStdString() + " exists and is not a link");
        }
        if (!QFile::link(devicePath_, linkPath)) {
            ::close(fd_);
            throw std::runtime_error("cannot create the link " + linkPath.toStdString());
        }
        linkPath_ = linkPath;
    }
    readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &TPty::OnReadable);
    readNotifier_->setEnabled(false);  // no program yet: reads would only fail
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &TPty::OnWritable);
    writeNotifier_->setEnabled(false);
    poll_ = new QTimer(this);
    poll_->setInterval(20);
    connect(poll_, &QTimer::timeout, this, &TPty::Poll);
    poll_->start();
}

TPty::~TPty()
{
    blockSignals(true);
    Close();
}

bool TPty::ClientConnected() const
{
    if (fd_ < 0) return false;
    // The pair reports a hang-up while no program has the device open.
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

void TPty::Poll()
{
    const bool now = ClientConnected();
    if (now == connected_) return;
    connected_ = now;
    readNotifier_->setEnabled(now);
    if (!now) Hangup();
    emit ClientChanged(now);
}

void TPty::OnReadable()
{
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
        emit Received(QByteArray(buf, int(n)));
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // EIO: the program closed the device. The poll timer sees it come back.
    readNotifier_->setEnabled(false);
    if (connected_) {
        connected_ = false;
        Hangup();
        emit ClientChanged(false);
    }
}

// What the program did not read goes with it, as a closed serial port drops
// its input: the next program to open the device must not find it.
void TPty::Hangup()
{
    out_.clear();
    writeNotifier_->setEnabled(false);
    const int device = ::open(devicePath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (device >= 0) {
        tcflush(device, TCIFLUSH);
        ::close(device);
    }
}

void TPty::Write(const QByteArray& bytes)
{
    if (fd_ < 0 || bytes.isEmpty()) return;
    if (!ClientConnected()) return;
    out_.append(bytes);
    Flush();
}

void TPty::OnWritable()
{
    Flush();
    if (out_.isEmpty()) emit Drained();
}

void TPty::Flush()
{
    while (!out_.isEmpty()) {
        const ssize_t n = ::write(fd_, out_.constData(), size_t(out_.size()));
        if (n > 0) {
            out_.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            writeNotifier_->setEnabled(true);
            return;
        }
        out_.clear();  // the program went away; Poll() notices
        break;
    }
    writeNotifier_->setEnabled(false);
}

std::optional<TLineSettings> TPty::LineSettings() const
{
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) return std::nullopt;
    static const std::pair<speed_t, int> speeds[] = {{B9600, 9600},     {B19200, 19200},   {B38400, 38400},
                                                     {B57600, 57600},   {B115200, 115200}, {B230400, 230400},
                                                     {B460800, 460800}, {B921600, 921600}};
    TLineSettings s;
    for (const auto& [code, baud] : speeds) {
        if (cfgetospeed(&tio) == code) s.baud = baud;
    }
    const tcflag_t size = tio.c_cflag & CSIZE;
    s.dataBits = size == CS8 ? 8 : size == CS7 ? 7 : size == CS6 ? 6 : 5;
    s.parity = tio.c_cflag & PARENB;
    s.twoStopBits = tio.c_cflag & CSTOPB;
    s.hardwareFlow = tio.c_cflag & CRTSCTS;
    s.softwareFlow = (tio.c_iflag & IXON) && (tio.c_iflag & IXOFF);
    return s;
}

void TPty::Close()
{
    if (fd_ < 0) return;
    // Close() may run inside a notifier's own signal: let the loop delete them.
    for (auto* notifier : {readNotifier_.release(), writeNotifier_.release()}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    if (poll_) poll_->stop();
    ::close(fd_);
    fd_ = -1;
    out_.clear();
    if (!linkPath_.isEmpty()) QFile::remove(linkPath_);
    if (connected_) {
        connected_ = false;
        emit ClientChanged(false);
    }
}

}  // namespace qvr::modemsim
