#pragma once
// The desktop's notification service as the notices use it: show a notice
// (or replace one), close it, and hear which of its actions the user
// chose. Nothing here waits: an answer comes later or not at all.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace qvr {

struct TNoticeRequest {
    quint32 ReplacesId = 0;  // a notice shown before, updated in place; 0: a new one
    QString Summary;
    QString Body;         // plain text
    QStringList Actions;  // pairs of an action's key and its label
};

class TNotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks for `request` to be shown. `shown` gets the notice's id once the
    // service has taken it; without a service it is never called.
    virtual void Notify(const TNoticeRequest& request, std::function<void(quint32 id)> shown) = 0;
    virtual void Close(quint32 id) = 0;

signals:
    // The user chose the action `key` of the notice `id` ("default": the
    // notice itself).
    void ActionInvoked(quint32 id, const QString& key);
    // The notice `id` is gone (expired, dismissed or closed).
    void NoticeClosed(quint32 id);
};

}  // namespace qvr
