#pragma once
// A vertical slider in a lowered panel's style: tick marks on both sides and
// value labels beside it ("-50%" ... "100%"), each label centred on the
// place the handle takes at its value. The labels are plain labels, sized
// to their text in the font in use.

#include <QWidget>

#include <vector>

class QLabel;
class QSlider;

namespace qvr {

class TLabelledSlider : public QWidget {
    Q_OBJECT
public:
    // Labels every `labelInterval` from `minimum`, each the value followed
    // by `suffix`; ticks every `tickInterval`. The maximum is at the top.
    TLabelledSlider(int minimum, int maximum, int tickInterval, int labelInterval, const QString& suffix,
                    QWidget* parent = nullptr);

    QSlider* Slider() const { return slider_; }
    // The value labels, bottom to top.
    const std::vector<QLabel*>& Labels() const { return labels_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Place();
    int Margin() const;  // above and below the slider: half a label
    int LabelWidth() const;

    QSlider* slider_;
    std::vector<QLabel*> labels_;
    std::vector<int> values_;
};

}  // namespace qvr
