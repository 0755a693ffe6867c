#pragma once
// The small "INCOMING CALL" window that slides up at the bottom-right of
// the screen with the caller's number, rests, and hides after ten seconds.

#include <QTimer>
#include <QWidget>

class QLabel;

namespace qvr {

class TfmCallerID : public QWidget {
    Q_OBJECT
public:
    explicit TfmCallerID(QWidget* parent = nullptr);

    // The number comes from the telephone line: always shown as plain text.
    void SetNumber(const QString& number);
    QString Number() const;

    QLabel* Label1 = nullptr;  // "INCOMING CALL"
    QLabel* Label2 = nullptr;  // the number
    QTimer tmShow;             // 50 ms: slide, then hide
    int ShowTicks = 0;

    static constexpr int kDesignWidth = 152;
    static constexpr int kDesignHeight = 64;
    static constexpr int kTickMs = 50;
    static constexpr int kSlideTicks = 20;   // 4 pixels each: 80 pixels in the first second
    static constexpr int kHideTicks = 200;   // ten seconds after showing

    // One tick of tmShow.
    void tmShowTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitToText();
    int SlideStep() const;
};

class TfmModem;
// The engine's caller ID shown in `window`: the number slides in as it
// arrives and the window hides when the call is over.
void ConnectCallerId(TfmModem& modem, TfmCallerID& window);

}  // namespace qvr
