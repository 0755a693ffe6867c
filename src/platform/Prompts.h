#pragma once
// Every message box and modal dialog of the program goes through this one
// interface: Qt dialogs in the program, a scripted recorder in tests, so no
// test ever blocks on a modal dialog.

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace qvr {

enum class TPromptButton { Ok, Cancel, Yes, No, Save, Discard };
enum class TNoticeKind { Information, Error };

class TPrompts {
public:
    virtual ~TPrompts() = default;

    // Information box with OK.
    virtual void ShowMessage(const QString& text) = 0;
    // Error box with OK (failures and the general error report).
    virtual void ShowError(const QString& text) = 0;
    // A box with OK that nothing waits for: the program goes on at once.
    virtual void ShowNotice(const QString& text, TNoticeKind kind) = 0;
    // Confirmation with Yes and No; true for Yes.
    virtual bool Confirm(const QString& text) = 0;
    // Confirmation with Yes, No and Cancel.
    virtual TPromptButton AskYesNoCancel(const QString& text) = 0;
    // Unsaved changes: Save, Discard or Cancel.
    virtual TPromptButton AskSaveChanges(const QString& text) = 0;
    // One line of text; nullopt when cancelled.
    virtual std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                             const QString& value) = 0;
    virtual std::optional<QString> OpenFileName(const QString& caption, const QString& dir,
                                                const QString& filter) = 0;
    virtual std::optional<QString> SaveFileName(const QString& caption, const QString& dir,
                                                const QString& filter) = 0;
    virtual std::optional<QString> FolderName(const QString& caption, const QString& dir) = 0;
    virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    // A modal dialog of the program's own (find, move, folder chooser,
    // format chooser...): returns QDialog::Accepted or QDialog::Rejected.
    virtual int ExecDialog(QDialog& dialog) = 0;
};

// The prompts in use: Qt dialogs unless a test installed its own.
TPrompts& Prompts();
// Installs `prompts` (not owned); nullptr restores the Qt dialogs.
void SetPrompts(TPrompts* prompts);
// The window dialogs are centred on: the main window once it exists.
void SetPromptsParent(QWidget* parent);
QWidget* PromptsParent();

// The program is ending and nobody may be asked any more: every dialog still
// waiting for an answer is dismissed as with Cancel, and from now on every
// prompt returns at once as if cancelled (No, Cancel, nothing chosen); the
// texts of messages go to `unshown` instead. ResumePrompts() ends this.
void EndPrompts(std::function<void(const QString&)> unshown);
void ResumePrompts();
bool PromptsEnded();

}  // namespace qvr
