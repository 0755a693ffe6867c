/*
 * Builds the volume-level dialog and runs its Apply. The slider's percentage goes to ApplyVolume
 * over the recording's PCM, and the running product of the factors applied since the file was
 * opened is shown beneath. Opening a file resets the slider, its label, the product and the
 * applied line before the base form opens it. trbChange is wired to the slider's valueChanged and
 * enables Apply. Each Apply sets the slider back to 0, which fires trbChange again, so Apply has
 * to be disabled after that reset.
 */
#include "postprocess/VolLevelForm.h"

#include "postprocess/LabelledSlider.h"
#include "postprocess/VolumeLevel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace qvr {

// Starts null; nothing in this file sets it.
TfmVolLevel* fmVolLevel = nullptr;

TfmVolLevel::TfmVolLevel(TLevelDisplay* display, QWidget* parent)
    : TPostProcessForm("fmVolLevel", QStringLiteral("Volume level"), display, parent)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("trbPanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The slider spans kVolumeMinPercent to kVolumeMaxPercent, -50 to 100 percent.
    trbPanel = new TLabelledSlider(kVolumeMinPercent, kVolumeMaxPercent, 10, 25, QStringLiteral("%"), panel);
    trb = trbPanel->Slider();
    trb->setObjectName(QStringLiteral("trb"));
    // 0 % is factor 1.0, no change.
    trb->setValue(0);
    auto* inPanel = new QHBoxLayout(panel);
    inPanel->addWidget(trbPanel, 0, Qt::AlignHCenter);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setText(QStringLiteral("0%"));
    // Room for the widest value, so the label never changes size.
    Label1->setMinimumWidth(Label1->fontMetrics().horizontalAdvance(QStringLiteral("-50%")) + 2);

    lbApplied = new QLabel(this);
    lbApplied->setObjectName(QStringLiteral("lbApplied"));
    lbApplied->setTextFormat(Qt::PlainText);
    // Its line is kept while empty, so nothing moves at the first Apply.
    lbApplied->setMinimumHeight(lbApplied->fontMetrics().height());
    lbApplied->setMinimumWidth(lbApplied->fontMetrics().horizontalAdvance(QStringLiteral("applied: +1000 %")));

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(panel, 1);
    row->addWidget(Label1, 0, Qt::AlignTop);
    column->addLayout(row, 1);
    column->addWidget(lbApplied);
    SetBody(body);

    connect(trb, &QSlider::valueChanged, this, &TfmVolLevel::trbChange);
}

void TfmVolLevel::OpenForFile(const QString& path)
{
    trb->setValue(0);
    // Set here directly, because setValue(0) emits no valueChanged when the slider already sits at
    // 0, so trbChange would not update the label.
    Label1->setText(QString::number(trb->value()) + QLatin1Char('%'));
    // The product starts again at 1.0, so "applied" counts only changes made to this file.
    AppliedFactor = 1.0;
    lbApplied->clear();
    TPostProcessForm::OpenForFile(path);
}

void TfmVolLevel::FormShow()
{
    TPostProcessForm::FormShow();
    // A 0 % change does nothing, so Apply stays off until the slider moves.
    btnApply->setEnabled(false);
}

void TfmVolLevel::trbChange()
{
    Label1->setText(QString::number(trb->value()) + QLatin1Char('%'));
    btnApply->setEnabled(true);
}

void TfmVolLevel::btnApplyClick()
{
    RunApply([this](std::span<std::uint8_t> pcm) {
        ApplyVolume(pcm, trb->value(), [this](int percent) { ShowProgress(percent); });
        // Factors multiply rather than add: +50 % twice gives 1.5 x 1.5 = 2.25.
        AppliedFactor *= VolumeFactor(trb->value());
        // 2.25 gives lround(125.0) = 125, shown as "+125 %". +100 % followed by -50 % gives 2.0 x
        // 0.5 = 1.0, shown as "0 %".
        const long total = std::lround((AppliedFactor - 1) * 100);
        // Only a positive total gets a "+"; a negative one carries its own minus sign from the
        // number.
        lbApplied->setText(QStringLiteral("applied: %1%2 %").arg(QLatin1String(total > 0 ? "+" : "")).arg(total));
        // The next Apply starts from no change; there is nothing to apply
        // until the slider moves.
        trb->setValue(0);
        // Must come after the setValue(0) above, whose valueChanged had just enabled Apply again.
        btnApply->setEnabled(false);
    }, true);
}

}  // namespace qvr
