#pragma once
// Stands in for every message box and dialog during a test: records what
// would have been shown and answers from a script, never blocking.

#include "platform/Prompts.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace qvr::test {

class TScriptedPrompts final : public TPrompts {
public:
    TScriptedPrompts();   // installs itself
    ~TScriptedPrompts() override;  // restores the Qt dialogs

    // Every prompt shown, as "kind: text" (kinds: message, error, notice,
    // confirm, ask, input, open, save, folder, font, color, dialog).
    QStringList Shown;
    // The texts of messages, errors and notices only, in order.
    QStringList Messages() const;
    // The texts of notices (shown without blocking), in order.
    QStringList Notices() const;

    std::deque<bool> ConfirmAnswers;            // default: No
    std::deque<TPromptButton> AskAnswers;       // default: Cancel
    std::deque<std::optional<QString>> TextAnswers;  // input/open/save/folder; default: cancelled
    std::deque<std::optional<QFont>> FontAnswers;
    std::deque<std::optional<QColor>> ColorAnswers;
    // Handlers for ExecDialog by the dialog's objectName: they may fill the
    // dialog's controls and return Accepted or Rejected. Default: Rejected.
    std::map<QString, std::function<int(QDialog&)>> DialogHandlers;
    // Runs while an error box would be open (it may let the event loop run,
    // as a box the user leaves open does). Default: none.
    std::function<void(const QString&)> WhileErrorShown;
    // Runs while a question waits for its answer (it may let the event loop
    // run, as a question the user leaves open does). Default: none.
    std::function<void(const QString&)> WhileAsked;

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    void ShowNotice(const QString& text, TNoticeKind kind) override;
    bool Confirm(const QString& text) override;
    TPromptButton AskYesNoCancel(const QString& text) override;
    // Recorded as "ask: text" and answered from AskAnswers.
    TPromptButton AskSaveChanges(const QString& text) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<QString> FolderName(const QString& caption, const QString& dir) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    int ExecDialog(QDialog& dialog) override;

private:
    std::optional<QString> NextText(const QString& kind, const QString& text);
};

}  // namespace qvr::test
