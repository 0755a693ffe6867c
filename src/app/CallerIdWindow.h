#pragma once
// The small "INCOMING CALL" window that slides up at the bottom-right of
// the screen with the caller's number, the phone book's name for it and the
// caller ID's name, rests, and hides after ten seconds. It is never wider than the screen leaves room for: the number
// always shows whole, a name too long for the room ends in "...".

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace qvr {

class TfmCallerID : public QWidget {
    Q_OBJECT
public:
    explicit TfmCallerID(QWidget* parent = nullptr);

    // The caller comes from the telephone line: always shown as plain text.
    void SetCaller(const QString& number, const QString& name, const QString& contact = QString());
    void SetNumber(const QString& number) { SetCaller(number, QString()); }
    // As the line and the phone book gave them, whatever the labels have room for.
    QString Number() const { return number_; }
    QString Name() const { return name_; }
    QString Contact() const { return contact_; }

    QLabel* Label1 = nullptr;  // "INCOMING CALL"
    QLabel* Label2 = nullptr;  // the number
    QLabel* lbContact = nullptr;  // the phone book's name for the number, when it has one
    QLabel* Label3 = nullptr;  // the name, when the line gave one
    QTimer tmShow;             // 50 ms: slide, then hide
    int ShowTicks = 0;

    static constexpr int kDesignWidth = 152;
    static constexpr int kDesignHeight = 64;
    static constexpr int kTickMs = 50;
    static constexpr int kSlideTicks = 20;   // 4 pixels each: 80 pixels in the first second
    static constexpr int kHideTicks = 200;   // ten seconds after showing
    static constexpr int kRightGap = 48;     // from the right edge of the screen

    // One tick of tmShow.
    void tmShowTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitToText();
    int SlideStep() const;
    int MaxWidth() const;

    QString number_;
    QString name_;
    QString contact_;
};

class TfmModem;
// The engine's caller ID shown in `window`: the number slides in as it
// arrives (with `contactOf` its name in the phone book) and the window
// hides when the call is over.
void ConnectCallerId(TfmModem& modem, TfmCallerID& window,
                     std::function<QString(const QString& number)> contactOf = {});

}  // namespace qvr
