/*
 * Keeps the marked ids twice: ids_ holds the marking order and set_ answers membership. Both
 * always change together, and Changed fires only when the marks really changed.
 */
#include "library/catalogue/SelectedIds.h"

namespace qvr {

void TSelectedIds::Add(const QString& id)
{
    if (set_.contains(id)) return;
    ids_ << id;
    set_.insert(id);
    emit Changed();
}

void TSelectedIds::AddAll(const QStringList& ids)
{
    bool added = false;
    for (const QString& id : ids) {
        if (set_.contains(id)) continue;
        ids_ << id;
        set_.insert(id);
        added = true;
    }
    // Emits once for the whole list, and not at all when every id was already marked.
    if (added) emit Changed();
}

void TSelectedIds::Toggle(const QString& id)
{
    // QSet::remove returns whether the id was there, which decides between unmarking and marking.
    if (set_.remove(id)) {
        ids_.removeOne(id);
        emit Changed();
        return;
    }
    Add(id);
}

void TSelectedIds::Clear()
{
    if (ids_.isEmpty()) return;
    ids_.clear();
    set_.clear();
    emit Changed();
}

}  // namespace qvr
