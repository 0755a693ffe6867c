/*
 * Opens the catalogue and publishes it as the global Catalogue, places the folder tree in its
 * panel, and builds the controller and the list over that catalogue with callbacks linking them.
 * Teardown runs in reverse order, and ApplySettings later pushes font, colour and column widths
 * from an INI file.
 */
#include "library/RecordingsLibrary.h"

#include "library/list/MoveToForm.h"
#include "library/list/RecordingGrid.h"
#include "library/list/RecordingList.h"
#include "library/tree/FolderTree.h"
#include "library/tree/FolderTreeController.h"
#include "platform/ColorNumber.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"

#include <QLayout>

namespace qvr {

TRecordingsLibrary::TRecordingsLibrary(QWidget* treePanel, QWidget* listPanel, const TListActions& listActions,
                                       const TTreeActions& treeActions)
{
    catalogue_ = std::make_unique<TCatalogue>();
    qvr::Catalogue = catalogue_.get();
    opened_ = catalogue_->OpenCatalogue();

    tree_ = new TFolderTree(treePanel);
    treePanel->layout()->addWidget(tree_);
    treeControl_ = std::make_unique<TFolderTreeController>(*tree_, *catalogue_, treeActions);
    list_ = std::make_unique<TRecordingList>(*catalogue_, listActions, listPanel);
    // StartUp receives the open report, so its own message about a broken tree file joins the same
    // message list.
    const QString brokenTree = treeControl_->StartUp(opened_);
    if (!brokenTree.isEmpty()) opened_.Messages << brokenTree;

    // The controller asks the list to move recordings, and the move dialog picks among the tree's
    // folders. Without a MoveToForm the target is an empty string.
    treeControl_->MoveRecordingsTo = [this](const QString& folderId) { list_->MoveRecordings(folderId); };
    treeControl_->ClearDragArmed = [this] { list_->Grid().DragArmed = false; };
    list_->ChooseMoveTarget = [this] { return MoveToForm ? MoveToForm->Execute(*tree_) : QString(); };
    tree_->setFocus();
}

TRecordingsLibrary::~TRecordingsLibrary()
{
    // The widgets go before the tables they show.
    list_.reset();
    treeControl_.reset();
    delete tree_;
    // Clears the global only while it still points at this catalogue, leaving another instance's
    // pointer alone.
    if (qvr::Catalogue == catalogue_.get()) qvr::Catalogue = nullptr;
    catalogue_.reset();
}

void TRecordingsLibrary::ApplySettings(const TIniFile& ini)
{
    using namespace ini;
    QFont font(ini.ReadString(kFonts, fonts::kFontName, QStringLiteral("tahoma")));
    // A size below 1 is raised to 1 point.
    font.setPointSize(std::max(1, ini.ReadInteger(kFonts, fonts::kFontSize, 8)));
    const QColor color = ColorFromNumber(ini.ReadInteger(kFonts, fonts::kFontColor, 0));
    list_->ApplyFont(font, color);
    tree_->setFont(font);
    QPalette p = tree_->palette();
    p.setColor(QPalette::Text, color);
    tree_->setPalette(p);
    list_->SetColumnWidths(ini.ReadInteger(kParams, params::kDate, 75), ini.ReadInteger(kParams, params::kTime, 70),
                           ini.ReadInteger(kParams, params::kDuration, 70));
}

}  // namespace qvr
