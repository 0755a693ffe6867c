#pragma once
// The recordings the user marked in the list besides the current row: their
// "Id" values in marking order, each at most once.

#include <QObject>
#include <QSet>
#include <QStringList>

namespace qvr {

class TSelectedIds : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QStringList& Ids() const { return ids_; }
    bool IsEmpty() const { return ids_.isEmpty(); }
    bool Contains(const QString& id) const { return set_.contains(id); }

    // Adds `id` unless it is there already.
    void Add(const QString& id);
    void AddAll(const QStringList& ids);
    // Removes `id` when it is there, adds it otherwise.
    void Toggle(const QString& id);
    void Clear();

signals:
    // The marks changed: the list repaints its rows.
    void Changed();

private:
    QStringList ids_;
    QSet<QString> set_;
};

}  // namespace qvr
