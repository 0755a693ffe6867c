#pragma once
// The recordings library joined to the main window: the tree marks the
// window's pending save, the list asks the player and the engine through
// the window's hooks, the tool bar's navigator moves through the list, and
// the window's close steps save the tree and the column widths.

namespace qvr {

class TfmQvr;
class TRecordingsLibrary;

class TLibraryWiring {
public:
    TLibraryWiring(TfmQvr& window, TRecordingsLibrary& library);
    ~TLibraryWiring();
    TLibraryWiring(const TLibraryWiring&) = delete;
    TLibraryWiring& operator=(const TLibraryWiring&) = delete;

private:
    TfmQvr& window_;
};

}  // namespace qvr
