#pragma once
// The comment search of the find dialog: each find-next press moves down
// the current folder to the next row whose "Comment" holds the text, or
// whose caller's name does when the list knows its callers.

#include <QString>

#include <functional>

namespace qvr {

class TCatalogueTable;

class TCommentSearch {
public:
    explicit TCommentSearch(TCatalogueTable& table) : table_(table) {}

    // The dialog opened: the next press starts at the first row.
    void Start();
    // The dialog closed.
    void Stop() { fromTop_ = false; }
    // One press of find-next: makes the next matching row current and
    // returns true; false when the end of the folder was reached without a
    // match (the last row is then current) and at every press after that.
    bool FindNext(const QString& text, bool matchCase);

    static bool Matches(const QString& comment, const QString& text, bool matchCase);

    // The caller of a comment (the list's Caller column); none when empty.
    std::function<QString(const QString& comment)> CallerOf;

private:
    TCatalogueTable& table_;
    bool fromTop_ = false;
    bool finished_ = false;
};

}  // namespace qvr
