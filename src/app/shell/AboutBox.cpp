/*
 * Builds a fixed dialog of centred labels and an OK button. Two of the labels are links that the
 * desktop opens in its browser or mail program.
 */
#include "app/shell/AboutBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* column = new QVBoxLayout(this);
    auto* product = new QLabel(QStringLiteral("<b>Quorvel</b>"), this);
    auto* version = new QLabel(QStringLiteral("v1.8.3"), this);
    auto* maker = new QLabel(QStringLiteral("Varnel Systems"), this);
    auto* site = new QLabel(QStringLiteral("<a href=\"https://www.varnel.example.com/\">www.varnel.example.com</a>"), this);
    auto* mail = new QLabel(QStringLiteral("<a href=\"mailto:support@varnel.example.com\">support@varnel.example.com</a>"), this);
    for (QLabel* link : {site, mail}) {
        link->setOpenExternalLinks(true);
        // TextBrowserInteraction lets the links be followed with the mouse or keyboard and their
        // text be selected.
        link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    }
    for (QLabel* l : {product, version, maker, site, mail}) column->addWidget(l, 0, Qt::AlignHCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK ends the dialog through accept; Escape and the close button still reject it as any
    // QDialog does.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
}

}  // namespace qvr
