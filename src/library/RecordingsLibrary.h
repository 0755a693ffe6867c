#pragma once
// The recordings library: the catalogue opened, the folder tree in one
// panel and the recording list in another, with the actions they run.

#include "library/catalogue/Catalogue.h"

#include <QObject>

#include <memory>

class QWidget;

namespace qvr {

class TFolderTree;
class TFolderTreeController;
class TRecordingList;
class TIniFile;
struct TListActions;
struct TTreeActions;

class TRecordingsLibrary : public QObject {
    Q_OBJECT
public:
    // Opens the catalogue (the global Catalogue) and loads the folder tree
    // into `treePanel`; the list goes into `listPanel`.
    TRecordingsLibrary(QWidget* treePanel, QWidget* listPanel, const TListActions& listActions,
                       const TTreeActions& treeActions);
    ~TRecordingsLibrary() override;

    TCatalogue& Catalogue() { return *catalogue_; }
    // What opening the catalogue and loading the tree found (damaged files
    // moved aside, a tree file cut short), with the messages for the user.
    const TCatalogue::TOpenReport& Opened() const { return opened_; }
    TFolderTree& Tree() { return *tree_; }
    TFolderTreeController& TreeControl() { return *treeControl_; }
    TRecordingList& List() { return *list_; }

    // The grid's and the tree's font and colour (Fonts/"FontName",
    // "FontSize", "FontColor") and the list's column widths (Params/"Date",
    // "Time", "Duration"), as the start-up initialisation applies them.
    void ApplySettings(const TIniFile& ini);

private:
    std::unique_ptr<TCatalogue> catalogue_;
    TCatalogue::TOpenReport opened_;
    TFolderTree* tree_ = nullptr;
    std::unique_ptr<TFolderTreeController> treeControl_;
    std::unique_ptr<TRecordingList> list_;
};

}  // namespace qvr
