/*
 * Owns the phone book and its call rules and joins them to the main window, the recordings list
 * and the modem. The constructor loads the book, enables the menu command, adds the list's popup
 * entry and installs a caller lookup into the list. The destructor removes that lookup and the row
 * action, so the list holds nothing that points into the destroyed book. The lookups handed out
 * capture a raw pointer to the book, so they are valid only while this object exists. ConnectModem
 * turns each arriving caller ID into a record, pass-over or settings choice for the call.
 */
#include "app/phonebook/PhoneBookWiring.h"

#include "app/phonebook/PhoneBookDialog.h"
#include "app/shell/MainWindow.h"
#include "contacts/CallRules.h"
#include "contacts/CallerComment.h"
#include "contacts/PhoneBook.h"
#include "engine/ModemEngine.h"
#include "library/RecordingsLibrary.h"
#include "library/catalogue/Catalogue.h"
#include "library/catalogue/CallerText.h"
#include "library/list/RecordingList.h"
#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "platform/Prompts.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QMenu>

namespace qvr {

TPhoneBookWiring::TPhoneBookWiring(TfmQvr& window, TRecordingsLibrary& library, QObject* parent)
    : QObject(parent), window_(window), library_(library),
      book_(std::make_unique<TPhoneBook>(AppFile(TPhoneBook::kFileName))),
      rules_(std::make_unique<TCallRules>(*book_, *IniFile))
{
    // A book that cannot be read is reported as a non-blocking notice, and construction goes on
    // with whatever the book holds.
    try {
        book_->Load();
    } catch (const EPhoneBookError& e) {
        // The calls are recorded all the same; only the names are missing.
        Prompts().ShowNotice(QStringLiteral("The phone book could not be read\n%1").arg(QString::fromStdString(e.what())),
                             TNoticeKind::Error);
    }

    QAction* open = window_.Actions.PhoneBook1;
    TfmQvr::MarkImplemented({open});
    open->setEnabled(true);
    connect(open, &QAction::triggered, this, &TPhoneBookWiring::OpenPhoneBook);

    TRecordingList& list = library_.List();
    AddCaller1 = new QAction(QStringLiteral("Add caller to phone book..."), this);
    AddCaller1->setObjectName(QStringLiteral("AddCaller1"));
    // With the row commands, above the separator before the mail entry.
    const QList<QAction*> entries = list.PopupMenu()->actions();
    // The mail entry's index minus one is the separator before it. If the mail entry is absent,
    // indexOf gives -1, value(-2) gives null, and insertAction with a null "before" appends the
    // entry at the end.
    list.PopupMenu()->insertAction(entries.value(entries.indexOf(window_.Actions.EmailWav1) - 1), AddCaller1);
    connect(AddCaller1, &QAction::triggered, this, &TPhoneBookWiring::AddCaller);
    // Registered as a row action so that UpdateActions enables and disables it together with the
    // other row commands.
    list.RowActions.push_back(AddCaller1);
    list.UpdateActions();
    list.SetCallerLookup([book = book_.get()](const QString& comment) { return CallerOfComment(*book, comment); });
    connect(book_.get(), &TPhoneBook::Changed, this, &TPhoneBookWiring::BookChanged);
    // The Caller column appears only once the book has a contact; BookChanged keeps it in step
    // after that.
    list.ShowCallerColumn(!book_->IsEmpty());
}

TPhoneBookWiring::~TPhoneBookWiring()
{
    library_.List().SetCallerLookup(nullptr);
    std::erase(library_.List().RowActions, AddCaller1);
}

std::function<QString(const QString&)> TPhoneBookWiring::NameLookup() const
{
    return [book = book_.get()](const QString& number) { return book->NameOf(number); };
}

namespace {

// The number as the line gave it when the book knows it, else the first
// word of a caller kept from the last run.
QString ShownNumber(const TPhoneBook& book, const QString& shown)
{
    // A number the book knows, or a withheld marker, is used as given. Other text may be a caller
    // kept from the last run, given as number and name in one text, and then its number part is
    // used. Text with no number part is passed through unchanged.
    if (book.Find(shown) || IsWithheldNumber(shown)) return shown;
    const TCallerParts caller = SplitCallerText(shown);
    return caller.Number.isEmpty() ? shown : caller.Number;
}

}  // namespace

std::function<QString(const QString&)> TPhoneBookWiring::CallerIdLookup() const
{
    return [book = book_.get()](const QString& shown) { return book->NameOf(ShownNumber(*book, shown)); };
}

void TPhoneBookWiring::BookChanged()
{
    TRecordingList& list = library_.List();
    list.ShowCallerColumn(!book_->IsEmpty());
    // Any edit can change the name a number resolves to, so the list redraws its caller names.
    list.CallersChanged();
}

void TPhoneBookWiring::ConnectModem(TfmModem& modem)
{
    connect(&modem, &TfmModem::CallerIdShown, this, [this, &modem](const QString& number, const QString&) {
        // The caller-ID name in the second argument is ignored: the rule is chosen by number
        // alone.
        switch (rules_->RuleFor(ShownNumber(*book_, number))) {
        case TCallRule::Always:
            // Logged only when the settings would not record the call anyway, that is when auto
            // mode is off and Record is not already the choice.
            if (modem.CallChoice != TCallChoice::Record && !(fmSettings && fmSettings->cbAutoMode))
                Log(QStringLiteral("Always record: ") + modem.CallerText);
            modem.ChooseForCall(TCallChoice::Record);
            break;
        case TCallRule::Never:
            modem.ChooseForCall(TCallChoice::PassOver, QStringLiteral("Never record: call not recorded: ") + modem.CallerText);
            break;
        // A number with no rule leaves the decision to the settings.
        case TCallRule::None: modem.ChooseForCall(TCallChoice::Settings); break;
        }
    });
}

void TPhoneBookWiring::OpenPhoneBook()
{
    // Created on first use and then kept, so its search text survives between openings; Refresh
    // makes it show the book as it is now.
    if (!dialog_) dialog_ = std::make_unique<TPhoneBookDialog>(*book_, *rules_, &window_);
    dialog_->Refresh();
    Prompts().ExecDialog(*dialog_);
}

void TPhoneBookWiring::AddCaller()
{
    // Needs a catalogue with a current row, whose Comment field holds the caller text.
    if (!Catalogue || Catalogue->Recordings().CurrentRow() < 0) return;
    const TCallerParts caller = SplitCallerText(Catalogue->Recordings().FieldText(QStringLiteral("Comment")));
    // EditAndStore belongs to the dialog, so the dialog is created here even though only the
    // contact form is shown.
    if (!dialog_) dialog_ = std::make_unique<TPhoneBookDialog>(*book_, *rules_, &window_);
    TContact contact;
    if (const TContact* known = book_->Find(caller.Number)) {
        contact = *known;
    } else {
        contact.Name = caller.Name;
        // A withheld marker is never stored as a number, so that contact starts with the name
        // only.
        if (!caller.Number.isEmpty() && !IsWithheldNumber(caller.Number)) contact.Numbers << caller.Number;
    }
    dialog_->EditAndStore(contact);
}

}  // namespace qvr
