#pragma once
// The notice that no modem, or no voice modem, was found, pointing at the
// maker's USB voice modem.

#include <QDialog>
#include <QUrl>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace qvr {

class TfmNoModem final : public QDialog {
    Q_OBJECT
public:
    explicit TfmNoModem(QWidget* parent = nullptr);

    // Kind 0: no modem found; kind 1: the modem is not a voice modem.
    // Nothing is shown once the user asked not to see it again.
    void ShowNotice(int kind);
    // Stores the check box, then opens the brochure when it is there (the
    // product's web page when the brochure cannot be opened).
    void btnOkClick();

    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* chkNoMessage = nullptr;
    QPushButton* btnOk = nullptr;

    // The desktop's "open" for documents and web pages; tests replace it.
    std::function<bool(const QUrl&)> OpenUrl;

    static constexpr char kProductPage[] = "https://www.varnel.example.com/sonefa-usb";
};

extern TfmNoModem* fmNoModem;

}  // namespace qvr
