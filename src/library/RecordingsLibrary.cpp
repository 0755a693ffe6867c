#include "library/RecordingsLibrary.h"

#include "library/list/ListHeader.h"
#include "library/list/MoveToForm.h"
#include "library/list/RecordingGrid.h"
#include "library/list/RecordingList.h"
#include "library/shell/MainWindow.h"
#include "library/tree/FolderTree.h"
#include "library/tree/FolderTreeController.h"
#include "platform/ColorNumber.h"
#include "settings/config/IniFile.h"

#include <QAction>
#include <QLayout>

namespace qvr {

TRecordingsLibrary::TRecordingsLibrary(TfmQvr& window) : window_(window)
{
    catalogue_ = std::make_unique<TCatalogue>();
    qvr::Catalogue = catalogue_.get();
    const TCatalogue::TOpenReport opened = catalogue_->OpenCatalogue();

    tree_ = new TFolderTree(window.pnlTree);
    window.pnlTree->layout()->addWidget(tree_);
    treeControl_ = std::make_unique<TFolderTreeController>(*tree_, *catalogue_, window.Actions);
    list_ = std::make_unique<TRecordingList>(*catalogue_, window.Actions, window.pnlList);
    treeControl_->StartUp(opened);

    treeControl_->MarkTreeSavePending = [&window] { window.TreeSavePending = true; };
    treeControl_->MoveRecordingsTo = [this](const QString& folderId) { list_->MoveRecordings(folderId); };
    treeControl_->ClearDragArmed = [this] { list_->Grid().DragArmed = false; };

    TRecordingList& list = *list_;
    list.PlayerPlaying = [&window] { return window.Hooks.PlayerPlaying && window.Hooks.PlayerPlaying(); };
    list.Receiving = [&window] { return window.Hooks.Receiving && window.Hooks.Receiving(); };
    list.StopAction = [&window] {
        if (window.Hooks.StopAction) window.Hooks.StopAction();
    };
    list.PlayAction = [&window] { window.Actions.Play1->trigger(); };
    list.ChooseMoveTarget = [this] { return MoveToForm ? MoveToForm->Execute(*tree_) : QString(); };
    list.NoRowsActions = {window.Actions.Previous1, window.Actions.Next1};
    list.BindNavigator(window.tbFirst, window.tbPrior, window.tbNext, window.tbLast);

    window.Hooks.SaveTree = [this] { treeControl_->SaveTree(); };
    window.Hooks.SaveColumnWidths = [this](TIniFile& ini) { list_->SaveColumnWidths(ini); };
    tree_->setFocus();
}

TRecordingsLibrary::~TRecordingsLibrary()
{
    window_.Hooks.SaveTree = nullptr;
    window_.Hooks.SaveColumnWidths = nullptr;
    // The widgets go before the tables they show.
    list_.reset();
    treeControl_.reset();
    delete tree_;
    if (qvr::Catalogue == catalogue_.get()) qvr::Catalogue = nullptr;
    catalogue_.reset();
}

void TRecordingsLibrary::ApplySettings(const TIniFile& ini)
{
    const QString fonts = QStringLiteral("Fonts");
    QFont font(ini.ReadString(fonts, QStringLiteral("FontName"), QStringLiteral("tahoma")));
    font.setPointSize(std::max(1, ini.ReadInteger(fonts, QStringLiteral("FontSize"), 8)));
    const QColor color = ColorFromNumber(ini.ReadInteger(fonts, QStringLiteral("FontColor"), 0));
    list_->ApplyFont(font, color);
    tree_->setFont(font);
    QPalette p = tree_->palette();
    p.setColor(QPalette::Text, color);
    tree_->setPalette(p);
    const QString params = QStringLiteral("Params");
    list_->SetColumnWidths(ini.ReadInteger(params, QStringLiteral("Date"), 75),
                           ini.ReadInteger(params, QStringLiteral("Time"), 70),
                           ini.ReadInteger(params, QStringLiteral("Duration"), 70));
}

}  // namespace qvr
