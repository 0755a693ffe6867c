#pragma once
// What start-up has to say waits for nobody: a start without a sound server,
// a configuration or a catalogue set aside, no modem found. While start-up
// runs, messages and errors are logged and held; once the modem is open and
// automatic recording armed they are shown without blocking. A dialog the
// user is working in (the modem wizard) still gets its messages at once.

#include "platform/Prompts.h"

#include <QStringList>

#include <vector>

namespace qvr {

class TStartupNotices final : public TPrompts {
public:
    // Installs itself over the prompts in use.
    TStartupNotices();
    // Puts those prompts back (when Release has not).
    ~TStartupNotices() override;

    // Logs what was held before the logger existed.
    void LogHeld();
    // Puts the prompts back and shows each held message without waiting.
    void Release();

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    void ShowNotice(const QString& text, TNoticeKind kind) override;
    bool Confirm(const QString& text) override;
    TPromptButton AskYesNoCancel(const QString& text) override;
    TPromptButton AskSaveChanges(const QString& text) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<QString> FolderName(const QString& caption, const QString& dir) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    int ExecDialog(QDialog& dialog) override;

private:
    struct THeld {
        QString Text;
        TNoticeKind Kind;
        bool Logged;
    };
    void Hold(const QString& text, TNoticeKind kind);

    TPrompts* previous_;
    bool installed_ = true;
    int dialogs_ = 0;  // dialogs open for the user right now
    std::vector<THeld> held_;
};

// A message of several lines as one line of the log.
QString OneLogLine(const QString& text);
QString NoticeLogLine(const QString& text, TNoticeKind kind);

}  // namespace qvr
