#pragma once
// What the caller-ID window would show, as the engine tells it: the tests
// read it like the window (visible, number) without linking the window.

#include "engine/ModemEngine.h"

#include <QString>

namespace qvr::test {

class TCallerIdView {
public:
    void Watch(TfmModem& modem)
    {
        QObject::connect(&modem, &TfmModem::CallerIdShown, [this](const QString& number) {
            number_ = number;
            visible_ = true;
        });
        QObject::connect(&modem, &TfmModem::CallerIdHidden, [this] { visible_ = false; });
    }
    bool isVisible() const { return visible_; }
    QString Number() const { return number_; }
    void show() { visible_ = true; }
    void hide() { visible_ = false; }
    void SetNumber(const QString& number) { number_ = number; }

private:
    bool visible_ = false;
    QString number_;
};

}  // namespace qvr::test
