/*
 * Serves the notification interface over a session-bus connection of its own, named after a
 * per-process counter. The constructor opens the connection, and Register then exports this
 * object's slots at the standard path before claiming the service name. The destructor releases
 * the name and the object before dropping the connection. Notify and CloseNotification fill the
 * public Notices and ClosedIds lists for tests to inspect, and CloseNotification and InvokeAction
 * emit their signals on the same connection.
 */
#include "notify/StandInNotifications.h"

#include <QDBusMessage>

namespace qvr::test {

namespace {

const QString kStandInPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kStandInInterface = QStringLiteral("org.freedesktop.Notifications");
int standInCount = 0;

}  // namespace

TStandInNotifications::TStandInNotifications(QStringList capabilities)
    : capabilities_(std::move(capabilities)),
      connectionName_(QStringLiteral("stand-in notifications %1").arg(++standInCount)),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_))
{
}

TStandInNotifications::~TStandInNotifications()
{
    bus_.unregisterService(kStandInInterface);
    bus_.unregisterObject(kStandInPath);
    QDBusConnection::disconnectFromBus(connectionName_);
}

bool TStandInNotifications::Register()
{
    // Short-circuits: with no bus connection nothing is exported, and the service name is claimed
    // only after the object is in place at the path.
    return bus_.isConnected() && bus_.registerObject(kStandInPath, this, QDBusConnection::ExportAllSlots) &&
           bus_.registerService(kStandInInterface);
}

uint TStandInNotifications::Notify(const QString& appName, uint replacesId, const QString& /*appIcon*/,
                                   const QString& summary, const QString& body, const QStringList& actions,
                                   const QVariantMap& hints, int /*expireTimeout*/)
{
    TNotice n;
    // A non-zero replacesId is handed back as the id. Otherwise ids count up per instance from 1,
    // so two fresh notices get 1 and 2, and a later replacement of 1 gets 1 again.
    n.Id = replacesId != 0 ? replacesId : ++lastId_;
    n.ReplacesId = replacesId;
    n.AppName = appName;
    n.Summary = summary;
    n.Body = body;
    n.Actions = actions;
    n.Hints = hints;
    Notices << n;
    return n.Id;
}

void TStandInNotifications::CloseNotification(uint id)
{
    ClosedIds << id;
    QDBusMessage closed = QDBusMessage::createSignal(kStandInPath, kStandInInterface, QStringLiteral("NotificationClosed"));
    closed << id << 3u;
    bus_.send(closed);
}

QStringList TStandInNotifications::GetCapabilities()
{
    return capabilities_;
}

void TStandInNotifications::InvokeAction(uint id, const QString& key)
{
    QDBusMessage action = QDBusMessage::createSignal(kStandInPath, kStandInInterface, QStringLiteral("ActionInvoked"));
    action << id << key;
    bus_.send(action);
}

}  // namespace qvr::test
