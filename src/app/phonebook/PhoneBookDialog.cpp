/*
 * Shows the phone book's contacts in a three-column table, filtered by the search text, and
 * changes them through a contact form, a delete confirmation and a file import, each run through
 * the program's prompts. Refresh rebuilds the table whenever the search text or the book changes.
 * Each row keeps its contact id in the name cell, and CurrentId reads that id back to drive Edit,
 * Delete and the button states. Book errors from adding, updating, removing or importing are
 * caught and shown, and the withheld-number combo writes straight into the call rules whenever its
 * index changes.
 */
#include "app/phonebook/PhoneBookDialog.h"

#include "app/phonebook/ContactForm.h"
#include "contacts/CallRules.h"
#include "contacts/ContactImport.h"
#include "contacts/PhoneBook.h"
#include "platform/Prompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qvr {

TPhoneBookDialog::TPhoneBookDialog(TPhoneBook& book, TCallRules& rules, QWidget* parent)
    : QDialog(parent), book_(book), rules_(rules)
{
    setObjectName(QStringLiteral("fmPhoneBook"));
    setWindowTitle(QStringLiteral("Phone book"));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(QStringLiteral("Search names and numbers"));
    edSearch->setClearButtonEnabled(true);
    lvContacts = new QTableWidget(0, 3, this);
    lvContacts->setObjectName(QStringLiteral("lvContacts"));
    lvContacts->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Numbers"), QStringLiteral("Recording")});
    lvContacts->verticalHeader()->hide();
    lvContacts->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvContacts->setSelectionMode(QAbstractItemView::SingleSelection);
    lvContacts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvContacts->setWordWrap(false);
    lvContacts->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lvContacts->setColumnWidth(0, 180);
    lvContacts->setColumnWidth(2, 110);

    btnAdd = new QPushButton(QStringLiteral("Add..."), this);
    btnEdit = new QPushButton(QStringLiteral("Edit..."), this);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnImport = new QPushButton(QStringLiteral("Import..."), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnImport}) {
        // Not auto-default, so pressing Enter in the search box does not press Add or another side
        // button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    cbWithheld = new QComboBox(this);
    cbWithheld->setObjectName(QStringLiteral("cbWithheld"));
    cbWithheld->addItems(CallRuleChoices());
    // Set before the connection below is made, so showing the stored rule does not write it back
    // into the rules.
    cbWithheld->setCurrentIndex(static_cast<int>(rules_.WithheldRule()));
    auto* withheld = new QHBoxLayout;
    withheld->addWidget(new QLabel(QStringLiteral("Withheld numbers (P, O, PRIVATE, ANONYMOUS):"), this));
    withheld->addWidget(cbWithheld, 1);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* middle = new QHBoxLayout;
    middle->addWidget(lvContacts, 1);
    middle->addLayout(buttons);
    auto* column = new QVBoxLayout(this);
    column->addWidget(edSearch);
    column->addLayout(middle, 1);
    column->addLayout(withheld);
    column->addWidget(close);
    resize(620, 420);

    connect(edSearch, &QLineEdit::textChanged, this, &TPhoneBookDialog::Refresh);
    connect(btnAdd, &QPushButton::clicked, this, &TPhoneBookDialog::AddContact);
    connect(btnEdit, &QPushButton::clicked, this, &TPhoneBookDialog::EditContact);
    connect(btnDelete, &QPushButton::clicked, this, &TPhoneBookDialog::DeleteContact);
    connect(btnImport, &QPushButton::clicked, this, &TPhoneBookDialog::ImportContacts);
    connect(lvContacts, &QTableWidget::cellDoubleClicked, this, &TPhoneBookDialog::EditContact);
    connect(lvContacts, &QTableWidget::itemSelectionChanged, this, &TPhoneBookDialog::Stabilize);
    connect(cbWithheld, &QComboBox::currentIndexChanged, this,
            [this](int index) { rules_.SetWithheldRule(CallRuleFromInt(index)); });
    // Any change to the book redraws the table, including changes made outside this dialog such as
    // adding a caller from the recordings list.
    connect(&book_, &TPhoneBook::Changed, this, &TPhoneBookDialog::Refresh);
    Refresh();
}

void TPhoneBookDialog::Refresh()
{
    // Read before the rows are replaced, so the same contact is selected again even if it moved to
    // another row; if the search now hides it, no row is selected.
    const qint64 current = CurrentId();
    const QList<TContact> contacts = book_.Contacts(edSearch->text());
    lvContacts->setRowCount(static_cast<int>(contacts.size()));
    for (int row = 0; row < contacts.size(); ++row) {
        const TContact& c = contacts[row];
        auto* name = new QTableWidgetItem(c.Name);
        // The id is stored in the name cell; CurrentId reads it from column 0 of whichever row is
        // selected.
        name->setData(Qt::UserRole, c.Id);
        lvContacts->setItem(row, 0, name);
        lvContacts->setItem(row, 1, new QTableWidgetItem(c.Numbers.join(QStringLiteral(", "))));
        lvContacts->setItem(row, 2, new QTableWidgetItem(CallRuleText(c.Rule)));
        if (c.Id == current) lvContacts->selectRow(row);
    }
    Stabilize();
}

qint64 TPhoneBookDialog::CurrentId() const
{
    const QList<QTableWidgetItem*> selected = lvContacts->selectedItems();
    // 0 stands for "nothing selected", and callers treat it that way.
    if (selected.isEmpty()) return 0;
    const QTableWidgetItem* name = lvContacts->item(selected.front()->row(), 0);
    return name ? name->data(Qt::UserRole).toLongLong() : 0;
}

void TPhoneBookDialog::Stabilize()
{
    // Only Edit and Delete depend on a selection; Add and Import stay enabled.
    const bool one = CurrentId() != 0;
    btnEdit->setEnabled(one);
    btnDelete->setEnabled(one);
}

void TPhoneBookDialog::EditAndStore(const TContact& contact)
{
    TContactForm form(this);
    form.SetContact(contact);
    // A cancelled form, or one accepted while incomplete, stores nothing.
    if (Prompts().ExecDialog(form) != QDialog::Accepted || !form.IsComplete()) return;
    const TContact edited = form.Contact();
    try {
        // Id 0 adds a new contact and any other id updates that contact; the book's Changed signal
        // then runs Refresh.
        if (edited.Id == 0) book_.Add(edited);
        else book_.Update(edited);
    } catch (const EPhoneBookError& e) {
        Prompts().ShowError(QStringLiteral("The phone book could not be changed\n%1").arg(QString::fromStdString(e.what())));
    }
}

void TPhoneBookDialog::AddContact()
{
    EditAndStore(TContact{});
}

void TPhoneBookDialog::EditContact()
{
    // If the book no longer holds the selected id, no form opens.
    if (const std::optional<TContact> c = book_.Contact(CurrentId())) EditAndStore(*c);
}

void TPhoneBookDialog::DeleteContact()
{
    const std::optional<TContact> c = book_.Contact(CurrentId());
    // Declining the confirmation leaves the book unchanged.
    if (!c || !Prompts().Confirm(QStringLiteral("Delete %1 from the phone book?").arg(c->Name))) return;
    try {
        book_.Remove(c->Id);
    } catch (const EPhoneBookError& e) {
        Prompts().ShowError(QStringLiteral("The phone book could not be changed\n%1").arg(QString::fromStdString(e.what())));
    }
}

void TPhoneBookDialog::ImportContacts()
{
    const std::optional<QString> file = Prompts().OpenFileName(
        QStringLiteral("Import contacts"), QDir::homePath(), QStringLiteral("Contacts (*.vcf *.csv);;All files (*)"));
    if (!file) return;
    try {
        // Any std::runtime_error from reading the file or storing its contacts is shown as an
        // error; on success the summary of the import count is shown.
        const TImportCount added = ImportContactFiles(book_, {*file});
        Prompts().ShowMessage(ImportSummary(added));
    } catch (const std::runtime_error& e) {
        Prompts().ShowError(QStringLiteral("Nothing was imported\n%1").arg(QString::fromStdString(e.what())));
    }
}

}  // namespace qvr
