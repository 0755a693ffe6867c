#pragma once
// The recordings library joined to the main window: the catalogue opened,
// the folder tree in the left panel, the recording list in the right one,
// their actions, the tool bar's navigator and buttons, and the shell's
// hooks that save the tree and the column widths.

#include "library/catalogue/Catalogue.h"

#include <QObject>

#include <memory>

namespace qvr {

class TFolderTree;
class TFolderTreeController;
class TRecordingList;
class TfmQvr;
class TIniFile;

class TRecordingsLibrary : public QObject {
    Q_OBJECT
public:
    // Opens the catalogue (the global Catalogue) and loads the folder tree;
    // part of the main window's creation.
    explicit TRecordingsLibrary(TfmQvr& window);
    ~TRecordingsLibrary() override;

    TCatalogue& Catalogue() { return *catalogue_; }
    TFolderTree& Tree() { return *tree_; }
    TFolderTreeController& TreeControl() { return *treeControl_; }
    TRecordingList& List() { return *list_; }

    // The grid's and the tree's font and colour (Fonts/"FontName",
    // "FontSize", "FontColor") and the list's column widths (Params/"Date",
    // "Time", "Duration"), as the start-up initialisation applies them.
    void ApplySettings(const TIniFile& ini);

private:
    TfmQvr& window_;
    std::unique_ptr<TCatalogue> catalogue_;
    TFolderTree* tree_ = nullptr;
    std::unique_ptr<TFolderTreeController> treeControl_;
    std::unique_ptr<TRecordingList> list_;
};

}  // namespace qvr
