#pragma once
// What the folder tree and the recording list tell their user and ask of
// them. The program answers through its message boxes and dialogs (see
// app/LibraryWiring); the texts are the library's. Without a user nothing
// is shown and every question is answered as if cancelled.

#include <QString>

#include <optional>

namespace qvr {

class TLibraryUser {
public:
    virtual ~TLibraryUser() = default;

    // An information box.
    virtual void Tell(const QString& text) = 0;
    // An error box: the operation stopped there.
    virtual void Fail(const QString& text) = 0;
    // Yes or No; true for Yes.
    virtual bool Confirm(const QString& question) = 0;
    // One line of text, offered with `value`; nullopt when cancelled.
    virtual std::optional<QString> AskText(const QString& caption, const QString& value) = 0;
    // A file to save as, offered with `name`; nullopt when cancelled.
    virtual std::optional<QString> AskSaveName(const QString& caption, const QString& name) = 0;
};

}  // namespace qvr
