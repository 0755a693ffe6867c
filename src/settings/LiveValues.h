#pragma once
// The kinds of live setting: what a spin box, a slider and a drop-down list
// hold, with the rules those controls apply to a value put into them.

#include <QString>
#include <QStringList>

#include <algorithm>

namespace qvr {

// A spin box or slider: an integer kept within its range.
class TRangeValue {
public:
    TRangeValue(int min, int max, int value) : min_(min), max_(max), value_(std::clamp(value, min, max)) {}
    int Value() const { return value_; }
    void SetValue(int value) { value_ = std::clamp(value, min_, max_); }
    int Min() const { return min_; }
    int Max() const { return max_; }
    // A new range keeps the value within it.
    void SetRange(int min, int max)
    {
        min_ = min;
        max_ = std::max(min, max);
        SetValue(value_);
    }

private:
    int min_;
    int max_;
    int value_;
};

// A drop-down list: fixed lines and the selected one; an index outside the
// lines leaves it without a selection (index -1, empty text).
class TListValue {
public:
    TListValue(QStringList items, int index) : items_(std::move(items)) { SetItemIndex(index); }
    int ItemIndex() const { return index_; }
    void SetItemIndex(int index) { index_ = index >= 0 && index < items_.size() ? index : -1; }
    QString Text() const { return index_ < 0 ? QString() : items_[index_]; }
    const QStringList& Items() const { return items_; }
    void SetItems(QStringList items)
    {
        items_ = std::move(items);
        index_ = -1;
    }

private:
    QStringList items_;
    int index_ = -1;
};

}  // namespace qvr
