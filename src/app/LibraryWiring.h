#pragma once
// The recordings library joined to the main window: what opening it found
// is shown at once, the tree and the list ask and tell the user through the
// program's message boxes and dialogs, the tree marks the window's pending
// save, the list asks the player and the engine through the window's hooks,
// the tool bar's navigator moves through the list, and the window's close
// steps save the tree and the column widths.

#include "library/LibraryUser.h"

namespace qvr {

class TfmQvr;
class TRecordingsLibrary;

// The library's questions and messages as the program's prompts.
class TLibraryPrompts final : public TLibraryUser {
public:
    void Tell(const QString& text) override;
    void Fail(const QString& text) override;
    bool Confirm(const QString& question) override;
    std::optional<QString> AskText(const QString& caption, const QString& value) override;
    std::optional<QString> AskSaveName(const QString& caption, const QString& name) override;
};

class TLibraryWiring {
public:
    TLibraryWiring(TfmQvr& window, TRecordingsLibrary& library);
    ~TLibraryWiring();
    TLibraryWiring(const TLibraryWiring&) = delete;
    TLibraryWiring& operator=(const TLibraryWiring&) = delete;

private:
    TfmQvr& window_;
    TRecordingsLibrary& library_;
    TLibraryPrompts prompts_;
};

}  // namespace qvr
