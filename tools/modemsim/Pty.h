#pragma once
// The simulator's end of a pseudo-terminal pair. The other end is the device
// a program opens as its modem port. Whether that end is open stands in for
// the DTR line: closing the port hangs up, as with a real modem.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace qvr::modemsim {

// The line settings of the device as the program set them.
struct TLineSettings {
    int baud = 0;  // 0: a speed outside the standard list
    int dataBits = 0;
    bool parity = false;
    bool twoStopBits = false;
    bool hardwareFlow = false;  // RTS/CTS
    bool softwareFlow = false;  // XON/XOFF both ways
};

class TPty : public QObject {
    Q_OBJECT

public:
    // Opens the pair and sets the device to raw mode; with `linkPath` also a
    // symbolic link to the device there (an existing link is replaced, any
    // other file is left alone and the opening fails). Throws
    // std::runtime_error.
    explicit TPty(const QString& linkPath = QString(), QObject* parent = nullptr);
    ~TPty() override;

    QString DevicePath() const { return devicePath_; }
    QString LinkPath() const { return linkPath_; }
    // The path a program should open: the link when there is one.
    QString PortPath() const { return linkPath_.isEmpty() ? devicePath_ : linkPath_; }

    bool IsOpen() const { return fd_ >= 0; }
    // The settings the program made on the device (both ends of a
    // pseudo-terminal share them); nothing once the pair is closed.
    std::optional<TLineSettings> LineSettings() const;
    // A program has the device open.
    bool ClientConnected() const;

    // Queues bytes for the program. Bytes written while no program has the
    // device open are dropped, as a line loses them.
    void Write(const QByteArray& bytes);
    qsizetype Pending() const { return out_.size(); }

    // Closes the pair: the device vanishes under the program that has it open.
    void Close();

signals:
    void Received(const QByteArray& bytes);
    void ClientChanged(bool connected);
    void Drained();  // a backlog of queued bytes has been written

private:
    void OnReadable();
    void OnWritable();
    void Poll();
    void Flush();
    void Hangup();

    int fd_ = -1;
    QString devicePath_;
    QString linkPath_;
    QByteArray out_;
    bool connected_ = false;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QTimer* poll_ = nullptr;
};

}  // namespace qvr::modemsim
