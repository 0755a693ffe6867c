#include "postprocess/VoEqzerForm.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvr {

TfmVoEqzer::TfmVoEqzer(TLevelDisplay* display, QWidget* parent)
    : TPostProcessForm("fmVoEqzer", QStringLiteral("Voice equalizer"), display, parent)
{
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lbAbout = new QLabel(QStringLiteral("Raises quiet passages of speech towards the average loudness of the "
                                        "speech in the recording. Silence and speech that is already loud "
                                        "enough stay as they are."),
                         panel);
    lbAbout->setObjectName(QStringLiteral("lbAbout"));
    lbAbout->setTextFormat(Qt::PlainText);
    lbAbout->setWordWrap(true);
    lbAbout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // About 20 characters a line, in whatever font the desktop uses.
    lbAbout->setMinimumWidth(lbAbout->fontMetrics().averageCharWidth() * 20);
    auto* inPanel = new QVBoxLayout(panel);
    inPanel->addWidget(lbAbout);
    inPanel->addStretch(1);
    SetBody(panel);
}

void TfmVoEqzer::btnApplyClick()
{
    // The dialog stays enabled: Play, Stop, Save and Close work meanwhile
    // (Save and Close wait for the end). Apply itself shows that it runs.
    RunApply([this](std::span<std::uint8_t> pcm) {
        btnApply->setEnabled(false);
        LastApply = EqualiseVoice(pcm, [this](int percent) { ShowProgress(percent); });
        btnApply->setEnabled(true);
    }, false);
}

}  // namespace qvr
