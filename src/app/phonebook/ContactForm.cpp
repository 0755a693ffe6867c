/*
 * Builds the form for adding or editing one contact, fills it from a contact and reads it back as
 * a contact that keeps the id it was given. Every edit of the name or the numbers runs Stabilize,
 * which enables OK only while IsComplete finds a non-empty name and at least one number with
 * significant digits. Contact cleans up what was typed, so IsComplete and the caller both judge
 * the same cleaned text.
 */
#include "app/phonebook/ContactForm.h"

#include "contacts/NumberMatch.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvr {

TContactForm::TContactForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmContact"));
    setWindowTitle(QStringLiteral("Contact"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edNumbers = new QPlainTextEdit(this);
    edNumbers->setObjectName(QStringLiteral("edNumbers"));
    edNumbers->setTabChangesFocus(true);
    // Four lines of text plus a margin for the frame, so several numbers show without the box
    // resizing the dialog.
    edNumbers->setFixedHeight(edNumbers->fontMetrics().lineSpacing() * 4 + 12);
    cbRule = new QComboBox(this);
    cbRule->setObjectName(QStringLiteral("cbRule"));
    // The combo's row index is the rule's integer value: SetContact and Contact convert by index,
    // so the order of the choices must match the rule's values.
    cbRule->addItems(CallRuleChoices());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), edName);
    form->addRow(QStringLiteral("Numbers (one a line):"), edNumbers);
    form->addRow(QStringLiteral("Recording:"), cbRule);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edName, &QLineEdit::textChanged, this, &TContactForm::Stabilize);
    connect(edNumbers, &QPlainTextEdit::textChanged, this, &TContactForm::Stabilize);
    resize(360, sizeHint().height());
    // Run once so OK starts disabled on an empty form.
    Stabilize();
}

void TContactForm::SetContact(const TContact& contact)
{
    id_ = contact.Id;
    edName->setText(contact.Name);
    edNumbers->setPlainText(contact.Numbers.join(QLatin1Char('\n')));
    cbRule->setCurrentIndex(static_cast<int>(contact.Rule));
    // Id 0 marks a contact that is not yet in the book.
    setWindowTitle(contact.Id == 0 ? QStringLiteral("New contact") : QStringLiteral("Edit contact"));
}

TContact TContactForm::Contact() const
{
    TContact c;
    c.Id = id_;
    c.Name = edName->text().simplified();
    // Each line is trimmed and its inner runs of spaces are collapsed, so " 0123   456 " becomes
    // "0123 456"; a blank line adds no number.
    for (const QString& line : edNumbers->toPlainText().split(QLatin1Char('\n'))) {
        const QString n = line.simplified();
        if (!n.isEmpty()) c.Numbers << n;
    }
    c.Rule = CallRuleFromInt(cbRule->currentIndex());
    return c;
}

bool TContactForm::IsComplete() const
{
    const TContact c = Contact();
    if (c.Name.isEmpty()) return false;
    // A line such as "--" has no significant digits and does not count as a number.
    for (const QString& n : c.Numbers)
        if (!SignificantDigits(n).isEmpty()) return true;
    return false;
}

void TContactForm::Stabilize()
{
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(IsComplete());
}

}  // namespace qvr
