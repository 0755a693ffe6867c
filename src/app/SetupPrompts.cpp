/*
 * Forwards both kinds of set-up message to whichever prompts are installed when the message is
 * shown.
 */
#include "app/SetupPrompts.h"

#include "platform/Prompts.h"

namespace qvr {

void TSetupPrompts::Message(const QString& text)
{
    Prompts().ShowMessage(text);
}

void TSetupPrompts::Error(const QString& text)
{
    Prompts().ShowError(text);
}

}  // namespace qvr
