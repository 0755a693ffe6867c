#include "notify/DBusNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace qvr {

const QString TDBusNotifications::kService = QStringLiteral("org.freedesktop.Notifications");
const QString TDBusNotifications::kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString TDBusNotifications::kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString TDBusNotifications::kAppName = QStringLiteral("Quorvel");

namespace {

// Notices asked for while the service has not said what it reads: a few
// calls' worth; older ones are out of date by then.
constexpr std::size_t kMostWaiting = 8;

}  // namespace

TDBusNotifications::TDBusNotifications(QObject* parent) : TNotificationService(parent) {}

TDBusNotifications::TDBusNotifications(const QDBusConnection& bus, QObject* parent)
    : TNotificationService(parent), bus_(bus)
{
}

TDBusNotifications::~TDBusNotifications() = default;

bool TDBusNotifications::Connect()
{
    // The session bus is looked for only once notices are wanted: with them
    // off, the program never touches it.
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    if (!bus_->isConnected()) return false;
    if (!listening_) {
        listening_ = true;
        bus_->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(OnActionInvoked(uint, QString)));
        bus_->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(OnClosed(uint, uint)));
    }
    return true;
}

void TDBusNotifications::Notify(const TNoticeRequest& request, std::function<void(quint32 id)> shown)
{
    if (!Connect()) return;
    TQueued notice{request, std::move(shown)};
    if (markup_) {
        Send(notice);
        return;
    }
    if (waiting_.size() >= kMostWaiting) waiting_.erase(waiting_.begin());
    waiting_.push_back(std::move(notice));
    AskCapabilities();
}

void TDBusNotifications::AskCapabilities()
{
    if (asking_) return;
    asking_ = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        asking_ = false;
        const QDBusPendingReply<QStringList> reply = *w;
        std::vector<TQueued> waiting;
        waiting.swap(waiting_);
        // No service (or one that does not answer): the notices are not
        // shown, and the next one asks again, as a service may start later.
        if (reply.isError()) return;
        markup_ = reply.value().contains(QStringLiteral("body-markup"));
        for (const TQueued& notice : waiting) Send(notice);
    });
}

void TDBusNotifications::Send(const TQueued& notice)
{
    const TNoticeRequest& r = notice.Request;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QString body = *markup_ ? r.Body.toHtmlEscaped() : r.Body;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quorvel"));
    call << kAppName << static_cast<uint>(r.ReplacesId) << QStringLiteral("quorvel") << r.Summary << body
         << r.Actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, shown = notice.Shown](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    // The service went away: what it could read is asked again.
                    markup_.reset();
                    return;
                }
                if (shown) shown(reply.value());
            });
}

void TDBusNotifications::Close(quint32 id)
{
    if (id == 0 || !Connect()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << static_cast<uint>(id);
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

void TDBusNotifications::OnActionInvoked(uint id, const QString& key)
{
    emit ActionInvoked(id, key);
}

void TDBusNotifications::OnClosed(uint id, uint /*reason*/)
{
    emit NoticeClosed(id);
}

}  // namespace qvr
