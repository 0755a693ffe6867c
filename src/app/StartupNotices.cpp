/*
 * Buffers notices shown during start-up. The constructor installs this object as the program's
 * prompts and remembers the previous ones. Messages, errors and notices are logged when a monitor
 * exists and then held, while questions, pickers and dialogs go straight to the previous prompts.
 * Release logs what was held before the monitor existed, restores the previous prompts and then
 * shows each held notice in order.
 */
#include "app/StartupNotices.h"

#include "log/Monitor.h"

namespace qvr {

QString OneLogLine(const QString& text)
{
    QStringList lines;
    // Example: "No modem\n\n  Check the cable " becomes "No modem / Check the cable".
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    }
    return lines.join(QStringLiteral(" / "));
}

QString NoticeLogLine(const QString& text, TNoticeKind kind)
{
    return (kind == TNoticeKind::Error ? QStringLiteral("Error shown: ") : QStringLiteral("Message shown: ")) +
           OneLogLine(text);
}

TStartupNotices::TStartupNotices() : previous_(&Prompts())
{
    SetPrompts(this);
}

TStartupNotices::~TStartupNotices()
{
    if (installed_) SetPrompts(previous_);
}

void TStartupNotices::Hold(const QString& text, TNoticeKind kind)
{
    // Inside a dialog the user works in, its messages belong to it.
    if (dialogs_ > 0) {
        // dialogs_ counts ExecDialog calls in progress through this object, so while one runs,
        // messages are shown at once by the previous prompts instead of being held.
        if (kind == TNoticeKind::Error) previous_->ShowError(text);
        else previous_->ShowMessage(text);
        return;
    }
    // Logged records whether the line reached the log now; LogHeld writes the rest once fmMonitor
    // exists, so each notice is logged once.
    const bool logged = fmMonitor != nullptr;
    if (logged) Log(NoticeLogLine(text, kind));
    held_.push_back({text, kind, logged});
}

void TStartupNotices::LogHeld()
{
    for (THeld& h : held_) {
        if (h.Logged || !fmMonitor) continue;
        Log(NoticeLogLine(h.Text, h.Kind));
        h.Logged = true;
    }
}

void TStartupNotices::Release()
{
    // A second Release does nothing.
    if (!installed_) return;
    LogHeld();
    // The previous prompts are restored before the held notices are shown, so Prompts() displays
    // them instead of holding them again.
    SetPrompts(previous_);
    installed_ = false;
    for (const THeld& h : held_) Prompts().ShowNotice(h.Text, h.Kind);
    held_.clear();
}

void TStartupNotices::ShowMessage(const QString& text)
{
    Hold(text, TNoticeKind::Information);
}

void TStartupNotices::ShowError(const QString& text)
{
    Hold(text, TNoticeKind::Error);
}

void TStartupNotices::ShowNotice(const QString& text, TNoticeKind kind)
{
    Hold(text, kind);
}

bool TStartupNotices::Confirm(const QString& text)
{
    return previous_->Confirm(text);
}

TPromptButton TStartupNotices::AskYesNoCancel(const QString& text)
{
    return previous_->AskYesNoCancel(text);
}

TPromptButton TStartupNotices::AskSaveChanges(const QString& text)
{
    return previous_->AskSaveChanges(text);
}

std::optional<QString> TStartupNotices::InputText(const QString& caption, const QString& prompt, const QString& value)
{
    return previous_->InputText(caption, prompt, value);
}

std::optional<QString> TStartupNotices::OpenFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return previous_->OpenFileName(caption, dir, filter);
}

std::optional<QString> TStartupNotices::SaveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return previous_->SaveFileName(caption, dir, filter);
}

std::optional<QString> TStartupNotices::FolderName(const QString& caption, const QString& dir)
{
    return previous_->FolderName(caption, dir);
}

std::optional<QFont> TStartupNotices::ChooseFont(const QFont& initial)
{
    return previous_->ChooseFont(initial);
}

std::optional<QColor> TStartupNotices::ChooseColor(const QColor& initial)
{
    return previous_->ChooseColor(initial);
}

int TStartupNotices::ExecDialog(QDialog& dialog)
{
    // Counted around the call so that Hold can tell it is running inside a dialog.
    ++dialogs_;
    const int result = previous_->ExecDialog(dialog);
    --dialogs_;
    return result;
}

}  // namespace qvr
