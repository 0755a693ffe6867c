/*
 * Places a vertical slider and its value labels by hand, without a layout. The constructor makes
 * one label for each labelInterval step and records its value. Place sets the slider to full
 * height less a margin above and below it, then centres each label on where the style puts the
 * handle at that label's value. Place runs on every resize and on each font or style change; a
 * font or style change also updates the size hint.
 */
#include "postprocess/LabelledSlider.h"

#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace qvr {

namespace {

constexpr int kGap = 2;  // between the slider and its labels

// The handle's place needs the slider's own style option.
class TSlider : public QSlider {
public:
    using QSlider::QSlider;
    // The centre of the handle at `value`, in the slider's coordinates.
    int HandleCentre(int value) const
    {
        // The option carries the slider's own range, orientation and size; only the position is
        // swapped, to ask where the handle would sit at `value`.
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.sliderPosition = value;
        option.sliderValue = value;
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).center().y();
    }
};

}  // namespace

TLabelledSlider::TLabelledSlider(int minimum, int maximum, int tickInterval, int labelInterval,
                                 const QString& suffix, QWidget* parent)
    : QWidget(parent), slider_(new TSlider(Qt::Vertical, this))
{
    slider_->setRange(minimum, maximum);
    slider_->setTickPosition(QSlider::TicksBothSides);
    slider_->setTickInterval(tickInterval);
    slider_->setPageStep(tickInterval);
    // With minimum 0, maximum 100 and labelInterval 25 this makes labels 0, 25, 50, 75 and 100. A
    // maximum that is not on a step gets no label, and labelInterval must be positive for the loop
    // to end.
    for (int v = minimum; v <= maximum; v += labelInterval) {
        auto* label = new QLabel(QString::number(v) + suffix, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels_.push_back(label);
        values_.push_back(v);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

int TLabelledSlider::Margin() const
{
    return fontMetrics().height() / 2 + 1;
}

int TLabelledSlider::LabelWidth() const
{
    int width = 0;
    for (const QLabel* label : labels_) width = std::max(width, label->sizeHint().width());
    return width;
}

QSize TLabelledSlider::minimumSizeHint() const
{
    // Labels one line apart at least, whatever the handle's length.
    const int handle = slider_->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider_);
    const int lines = static_cast<int>(labels_.size());
    // Each gap between labels gets a line height plus 2 pixels. With 5 labels, a 13-pixel line and
    // a 20-pixel handle: margin 7, so 2*7 + 20 + 4*15 = 94.
    const int height = 2 * Margin() + handle + std::max(0, lines - 1) * (fontMetrics().height() + 2);
    return {slider_->sizeHint().width() + kGap + LabelWidth(), height};
}

QSize TLabelledSlider::sizeHint() const
{
    return minimumSizeHint();
}

void TLabelledSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Place();
}

void TLabelledSlider::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        Place();
    }
}

void TLabelledSlider::Place()
{
    const int margin = Margin();
    const int sliderWidth = slider_->sizeHint().width();
    slider_->setGeometry(0, margin, sliderWidth, std::max(0, height() - 2 * margin));
    const auto* slider = static_cast<const TSlider*>(slider_);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        QLabel* label = labels_[i];
        const QSize size = label->sizeHint();
        // HandleCentre is in the slider's coordinates, so the slider's top offset, margin, is
        // added.
        const int centre = margin + slider->HandleCentre(values_[i]);
        label->setGeometry(sliderWidth + kGap, centre - size.height() / 2, size.width(), size.height());
    }
}

}  // namespace qvr
