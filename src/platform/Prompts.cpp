/*
 * Routes every dialog through Prompts(), which picks one of three TPrompts. Once EndPrompts has
 * run, it is the ended prompts; otherwise it is one installed by SetPrompts, or else the Qt
 * dialogs. The Qt implementation parents each dialog to the window set by SetPromptsParent and
 * maps each outcome to the interface's answers, with an empty optional for cancel. The ended
 * implementation shows nothing and answers at once; it passes message texts to the callback given
 * to EndPrompts until ResumePrompts clears it.
 */
#include "platform/Prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qvr {

// Declared here because the dialog classes below call it before its definition further down.
QWidget* PromptsParent();

namespace {

// Texts shown here may come from the telephone line or from files: never
// interpret them as markup.
int Box(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QStringLiteral("Quorvel"), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // exec returns the standard button clicked, which the callers compare against their own
    // buttons.
    return box.exec();
}

class TQtPrompts final : public TPrompts {
public:
    void ShowMessage(const QString& text) override
    {
        Box(PromptsParent(), QMessageBox::Information, text, QMessageBox::Ok);
    }
    void ShowError(const QString& text) override
    {
        Box(PromptsParent(), QMessageBox::Critical, text, QMessageBox::Ok);
    }
    void ShowNotice(const QString& text, TNoticeKind kind) override
    {
        // Unlike Box, the notice lives on the heap and is shown without exec, so this returns at
        // once; the box deletes itself when closed.
        auto* box = new QMessageBox(kind == TNoticeKind::Error ? QMessageBox::Critical : QMessageBox::Information,
                                    QStringLiteral("Quorvel"), text, QMessageBox::Ok, PromptsParent());
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
    bool Confirm(const QString& text) override
    {
        return Box(PromptsParent(), QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    TPromptButton AskYesNoCancel(const QString& text) override
    {
        switch (Box(PromptsParent(), QMessageBox::Question, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes: return TPromptButton::Yes;
        case QMessageBox::No: return TPromptButton::No;
        // Any result other than Yes or No answers Cancel.
        default: return TPromptButton::Cancel;
        }
    }
    TPromptButton AskSaveChanges(const QString& text) override
    {
        switch (Box(PromptsParent(), QMessageBox::Warning, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
        case QMessageBox::Save: return TPromptButton::Save;
        case QMessageBox::Discard: return TPromptButton::Discard;
        default: return TPromptButton::Cancel;
        }
    }
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value) override
    {
        bool ok = false;
        // ok separates an accepted empty line, returned as an empty string, from a cancel,
        // returned as nullopt.
        const QString text = QInputDialog::getText(PromptsParent(), caption, prompt, QLineEdit::Normal, value, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    }
    std::optional<QString> OpenFileName(const QString& caption, const QString& dir, const QString& filter) override
    {
        const QString f = QFileDialog::getOpenFileName(PromptsParent(), caption, dir, filter);
        // An empty name is taken as cancel, so the three file choosers never return an empty
        // string.
        return f.isEmpty() ? std::nullopt : std::optional<QString>(f);
    }
    std::optional<QString> SaveFileName(const QString& caption, const QString& dir, const QString& filter) override
    {
        const QString f = QFileDialog::getSaveFileName(PromptsParent(), caption, dir, filter);
        return f.isEmpty() ? std::nullopt : std::optional<QString>(f);
    }
    std::optional<QString> FolderName(const QString& caption, const QString& dir) override
    {
        const QString f = QFileDialog::getExistingDirectory(PromptsParent(), caption, dir);
        return f.isEmpty() ? std::nullopt : std::optional<QString>(f);
    }
    std::optional<QFont> ChooseFont(const QFont& initial) override
    {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, PromptsParent());
        return ok ? std::optional<QFont>(f) : std::nullopt;
    }
    std::optional<QColor> ChooseColor(const QColor& initial) override
    {
        const QColor c = QColorDialog::getColor(initial, PromptsParent());
        // QColorDialog gives an invalid colour when cancelled, so validity stands for acceptance.
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    }
    int ExecDialog(QDialog& dialog) override { return dialog.exec(); }
};

// Once the program is ending: nothing is shown, every question gets its
// cautious answer at once.
class TEndedPrompts final : public TPrompts {
public:
    std::function<void(const QString&)> Unshown;

    void ShowMessage(const QString& text) override { Tell(text); }
    void ShowError(const QString& text) override { Tell(text); }
    void ShowNotice(const QString& text, TNoticeKind) override { Tell(text); }
    bool Confirm(const QString&) override { return false; }
    TPromptButton AskYesNoCancel(const QString&) override { return TPromptButton::Cancel; }
    // The file keeps what it had; only the unsaved edit is dropped.
    TPromptButton AskSaveChanges(const QString&) override { return TPromptButton::Discard; }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FolderName(const QString&, const QString&) override { return {}; }
    std::optional<QFont> ChooseFont(const QFont&) override { return {}; }
    std::optional<QColor> ChooseColor(const QColor&) override { return {}; }
    int ExecDialog(QDialog&) override { return QDialog::Rejected; }

private:
    void Tell(const QString& text)
    {
        // Without a callback the text is dropped.
        if (Unshown) Unshown(text);
    }
};

TEndedPrompts& EndedPrompts()
{
    // Function-local statics are made on first use and live until the program exits.
    static TEndedPrompts prompts;
    return prompts;
}

bool promptsEnded = false;
QWidget* parent_ = nullptr;

TQtPrompts& QtPrompts()
{
    static TQtPrompts prompts;
    return prompts;
}

TPrompts* currentPrompts = nullptr;

}  // namespace

TPrompts& Prompts()
{
    // Once ended, the ended prompts win even over prompts a test installed.
    if (promptsEnded) return EndedPrompts();
    return currentPrompts ? *currentPrompts : QtPrompts();
}

void SetPrompts(TPrompts* prompts)
{
    currentPrompts = prompts;
}

void SetPromptsParent(QWidget* parent)
{
    parent_ = parent;
}

QWidget* PromptsParent()
{
    return parent_;
}

void EndPrompts(std::function<void(const QString&)> unshown)
{
    // The callback is stored before the flag is set, so any prompt answered as ended from here on
    // finds it.
    EndedPrompts().Unshown = std::move(unshown);
    promptsEnded = true;
    // A dialog's own loop ends once the handler running now returns.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        // Only visible modal dialogs are rejected, so notices from ShowNotice, which are
        // non-modal, stay open.
        if (dialog && dialog->isVisible() && dialog->windowModality() != Qt::NonModal) dialog->reject();
    }
}

void ResumePrompts()
{
    promptsEnded = false;
    // Clearing the callback also releases whatever it captured.
    EndedPrompts().Unshown = nullptr;
}

bool PromptsEnded()
{
    return promptsEnded;
}

}  // namespace qvr
