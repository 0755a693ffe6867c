/*
 * Implements the scripted prompts. Each call appends a "kind: text" line to Shown, then answers
 * from its own queue. Once that queue is empty it falls back to a fixed default: No, Cancel,
 * cancelled or Rejected. The constructor installs the object with SetPrompts and the destructor
 * removes it, and both also call ResumePrompts. The four text prompts go through NextText and draw
 * from the one TextAnswers queue, so scripted answers are used in call order across input, open,
 * save and folder. Messages and Notices read Shown back, filtered by prefix.
 */
#include "support/ScriptedPrompts.h"

#include <QDialog>

namespace qvr::test {

namespace {

// GCC 12 takes a moved-from std::optional<QString> for uninitialised here
// (a known false positive of -Wmaybe-uninitialized); this file only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The next scripted answer, or `fallback` when the script has run out.
template <typename T>
T Next(std::deque<T>& queue, const T& fallback)
{
    // An empty queue gives the fallback, so a test need not script the prompts it does not care
    // about.
    if (queue.empty()) return fallback;
    // Moving the front out before pop_front avoids copying it.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

TScriptedPrompts::TScriptedPrompts()
{
    ResumePrompts();
    SetPrompts(this);
}

TScriptedPrompts::~TScriptedPrompts()
{
    SetPrompts(nullptr);
    ResumePrompts();
}

QStringList TScriptedPrompts::Messages() const
{
    QStringList out;
    for (const QString& s : Shown) {
        // mid drops the prefix: 9 characters for "message: ", 7 for "error: " and 8 for "notice:
        // ". Confirm, ask and the other kinds are left out.
        if (s.startsWith(QLatin1String("message: "))) out << s.mid(9);
        else if (s.startsWith(QLatin1String("error: "))) out << s.mid(7);
        else if (s.startsWith(QLatin1String("notice: "))) out << s.mid(8);
    }
    return out;
}

void TScriptedPrompts::ShowMessage(const QString& text)
{
    Shown << QStringLiteral("message: ") + text;
}

void TScriptedPrompts::ShowError(const QString& text)
{
    Shown << QStringLiteral("error: ") + text;
    // The hook runs after the error is recorded, so it already sees the error in Shown.
    if (WhileErrorShown) WhileErrorShown(text);
}

void TScriptedPrompts::ShowNotice(const QString& text, TNoticeKind)
{
    Shown << QStringLiteral("notice: ") + text;
}

QStringList TScriptedPrompts::Notices() const
{
    QStringList out;
    for (const QString& s : Shown) {
        if (s.startsWith(QLatin1String("notice: "))) out << s.mid(8);
    }
    return out;
}

bool TScriptedPrompts::Confirm(const QString& text)
{
    Shown << QStringLiteral("confirm: ") + text;
    if (WhileAsked) WhileAsked(text);
    // The answer is taken only after WhileAsked returns, so WhileAsked can still push onto
    // ConfirmAnswers.
    return Next(ConfirmAnswers, false);
}

TPromptButton TScriptedPrompts::AskYesNoCancel(const QString& text)
{
    Shown << QStringLiteral("ask: ") + text;
    return Next(AskAnswers, TPromptButton::Cancel);
}

TPromptButton TScriptedPrompts::AskSaveChanges(const QString& text)
{
    // Save-changes questions reuse AskYesNoCancel, so they are logged as "ask:" and draw from
    // AskAnswers.
    return AskYesNoCancel(text);
}

std::optional<QString> TScriptedPrompts::NextText(const QString& kind, const QString& text)
{
    Shown << kind + QStringLiteral(": ") + text;
    return Next(TextAnswers, std::optional<QString>());
}

std::optional<QString> TScriptedPrompts::InputText(const QString& caption, const QString& prompt, const QString&)
{
    // Caption and prompt are joined with '|' in Shown, and the initial value is ignored.
    return NextText(QStringLiteral("input"), caption + QLatin1Char('|') + prompt);
}

std::optional<QString> TScriptedPrompts::OpenFileName(const QString& caption, const QString&, const QString&)
{
    return NextText(QStringLiteral("open"), caption);
}

std::optional<QString> TScriptedPrompts::SaveFileName(const QString& caption, const QString&, const QString&)
{
    return NextText(QStringLiteral("save"), caption);
}

std::optional<QString> TScriptedPrompts::FolderName(const QString& caption, const QString&)
{
    return NextText(QStringLiteral("folder"), caption);
}

std::optional<QFont> TScriptedPrompts::ChooseFont(const QFont& initial)
{
    Shown << QStringLiteral("font: ") + initial.family();
    return Next(FontAnswers, std::optional<QFont>());
}

std::optional<QColor> TScriptedPrompts::ChooseColor(const QColor& initial)
{
    Shown << QStringLiteral("color: ") + initial.name();
    return Next(ColorAnswers, std::optional<QColor>());
}

int TScriptedPrompts::ExecDialog(QDialog& dialog)
{
    Shown << QStringLiteral("dialog: ") + dialog.objectName();
    const auto handler = DialogHandlers.find(dialog.objectName());
    // A dialog with no handler for its objectName is rejected without running. Otherwise the
    // handler's return value is the result.
    if (handler == DialogHandlers.end()) return QDialog::Rejected;
    return handler->second(dialog);
}

}  // namespace qvr::test

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
