#pragma once
// A desktop notification service for tests: registers
// org.freedesktop.Notifications on the session bus over a connection of its
// own (so calls to it go through the bus, as to a real one), records every
// notice, and invokes actions on request.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace qvr::test {

class TStandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct TNotice {
        uint Id = 0;
        uint ReplacesId = 0;
        QString AppName;
        QString Summary;
        QString Body;
        QStringList Actions;
        QVariantMap Hints;
    };

    explicit TStandInNotifications(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")});
    ~TStandInNotifications() override;

    // Takes the service's name on the session bus; false when it cannot.
    bool Register();
    // The user chose `key` on the notice `id`.
    void InvokeAction(uint id, const QString& key);

    QList<TNotice> Notices;
    QList<uint> ClosedIds;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();

private:
    QStringList capabilities_;
    QString connectionName_;
    QDBusConnection bus_;
    uint lastId_ = 0;
};

}  // namespace qvr::test
