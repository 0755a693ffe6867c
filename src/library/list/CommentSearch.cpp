#include "library/list/CommentSearch.h"

#include "library/catalogue/CatalogueTable.h"

namespace qvr {

void TCommentSearch::Start()
{
    fromTop_ = true;
    finished_ = false;
}

bool TCommentSearch::Matches(const QString& comment, const QString& text, bool matchCase)
{
    if (matchCase) return comment.contains(text);
    return comment.toUpper().contains(text.toUpper());
}

bool TCommentSearch::FindNext(const QString& text, bool matchCase)
{
    if (finished_) return false;
    // The first row is tested only right after the jump to the top; later
    // presses go on below the current row, so a match in the first row does
    // not keep the search there.
    const int from = fromTop_ ? 0 : table_.CurrentRow() + 1;
    fromTop_ = false;
    const int comment = table_.FieldIndex(QStringLiteral("Comment"));
    for (int row = from; row < table_.RecordCount(); ++row) {
        const QString value = table_.Value(row, comment).toString();
        if (Matches(value, text, matchCase) || (CallerOf && Matches(CallerOf(value), text, matchCase))) {
            table_.MoveTo(row);
            return true;
        }
    }
    table_.Last();
    finished_ = true;
    return false;
}

}  // namespace qvr
