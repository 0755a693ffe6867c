#pragma once
// The level display above the player row: traces of audio drawn into an
// off-screen bitmap and shown in the paint box. The live call, the player
// and the post-processing dialogs draw into it; the colours are read from
// the settings at every drawing.

#include "profile/Disp.h"

#include <QByteArray>
#include <QImage>
#include <QPolygon>
#include <QWidget>

namespace qvr {

class TLevelDisplay : public QWidget {
    Q_OBJECT
public:
    // Fills `panel` (keeping a 2-pixel bevel on every side).
    explicit TLevelDisplay(QWidget* panel);

    // Fills the bitmap with the background colour and shows it.
    void ClearDisplay();
    // One trace of samples (elements 1..n) across the full width. A block
    // with more samples than the width can take is refused: the display is
    // cleared and BlockRefused says so.
    void DisplayData(const TDisp& a1);
    // The waveform of a whole PCM stream across the full width; returns the
    // number of points drawn.
    qsizetype DisplayStream(const QByteArray& pcm);
    // The bitmap follows the panel's width while the program is not closing.
    void FollowPanelWidth(int width);

    const QImage& DisplayBitmap() const { return bitmap_; }

signals:
    // "Error \"DisplayData(a1:TDisp)\" Contact Varnel Systems support": the
    // program shows it; a recording or playback goes on.
    void BlockRefused(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;  // pBoxPaint

private:
    void Clear();
    void Draw(const QPolygon& trace);

    QImage bitmap_;
    QPolygon trace_;  // reused by every block
};

}  // namespace qvr
