#pragma once
// The notification service of the desktop session:
// org.freedesktop.Notifications on the session bus. Every call is
// asynchronous with a short time-out, so a missing or hung service never
// holds up the window: its notices are simply not shown.

#include "notify/NotificationService.h"

#include <QDBusConnection>
#include <QString>

#include <optional>
#include <vector>

class QDBusPendingCallWatcher;

namespace qvr {

class TDBusNotifications final : public TNotificationService {
    Q_OBJECT
public:
    // On the session bus, connected when the first notice is shown.
    explicit TDBusNotifications(QObject* parent = nullptr);
    // On `bus` (tests: a connection of their own).
    explicit TDBusNotifications(const QDBusConnection& bus, QObject* parent = nullptr);
    ~TDBusNotifications() override;

    void Notify(const TNoticeRequest& request, std::function<void(quint32 id)> shown) override;
    void Close(quint32 id) override;
    // Notices wait for the service to say what it reads.
    bool Waiting() const { return asking_; }

    static const QString kService;    // "org.freedesktop.Notifications"
    static const QString kPath;       // "/org/freedesktop/Notifications"
    static const QString kInterface;  // "org.freedesktop.Notifications"
    static const QString kAppName;    // "Quorvel"
    static constexpr int kCallTimeoutMs = 2000;

private slots:
    void OnActionInvoked(uint id, const QString& key);
    void OnClosed(uint id, uint reason);

private:
    struct TQueued {
        TNoticeRequest Request;
        std::function<void(quint32)> Shown;
    };

    // False when there is no session bus to talk to.
    bool Connect();
    void AskCapabilities();
    void Send(const TQueued& notice);

    std::optional<QDBusConnection> bus_;
    bool listening_ = false;
    // Whether the service reads the body as markup: then the caller's text
    // is escaped, or "<" in a name would be taken for a tag. Unknown until
    // it has said; notices wait meanwhile.
    std::optional<bool> markup_;
    bool asking_ = false;
    std::vector<TQueued> waiting_;
};

}  // namespace qvr
