/*
 * Shows a read-only notice that no modem, or no voice modem, was found, unless the user earlier
 * ticked the box to hide it. OK stores the box under [Params], tries to open the brochure beside
 * the program, falls back to the product page, and closes. OpenUrl defaults to the desktop's
 * opener and can be replaced.
 */
#include "setup/NoModemNotice.h"

#include "platform/Prompts.h"
#include "profile/ProgramState.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvr {

TfmNoModem* fmNoModem = nullptr;

TfmNoModem::TfmNoModem(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      OpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("fmNoModem"));
    setWindowTitle(QStringLiteral("Notification"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    chkNoMessage = new QCheckBox(QStringLiteral("Don't show this message again"), this);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TfmNoModem::btnOkClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addWidget(chkNoMessage);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);
    setMinimumSize(360, 200);
}

void TfmNoModem::ShowNotice(int kind)
{
    // The stored check box hides the notice before any text is built or shown.
    if (IniFile->ReadBool(ini::kParams, ini::params::kNoModemMsg, false)) return;
    Memo1->clear();
    // Any kind other than 0 gets the not-a-voice-modem line.
    const QString first = kind == 0 ? QStringLiteral("There is no modem found in your system.")
                                    : QStringLiteral("Your modem does not support V.253/IS-101 standard.");
    for (const QString& line : {first, QStringLiteral("You may take a look at our Sonefa USB product."), QString(),
                                QStringLiteral("Thank you"), QString()}) {
        Memo1->appendPlainText(line);
    }
    Prompts().ExecDialog(*this);
}

void TfmNoModem::btnOkClick()
{
    IniFile->WriteBool(ini::kParams, ini::params::kNoModemMsg, chkNoMessage->isChecked());
    const QString brochure = AppFile(QStringLiteral("Sonefa USB brochure.pdf"));
    // The web page opens only when the brochure exists but could not be opened; with no brochure
    // file nothing opens.
    if (QFile::exists(brochure) && !OpenUrl(QUrl::fromLocalFile(brochure))) OpenUrl(QUrl(QLatin1String(kProductPage)));
    accept();
}

}  // namespace qvr
