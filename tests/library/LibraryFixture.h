#pragma once
// The main window with the recordings library joined to it, on a fresh
// program folder: what the tree and list tests drive.

#include "CatalogueFixture.h"
#include "app/LibraryWiring.h"
#include "app/shell/MainWindow.h"
#include "library/RecordingsLibrary.h"
#include "library/list/RecordingGrid.h"
#include "library/list/RecordingList.h"
#include "library/tree/FolderTree.h"
#include "library/tree/FolderTreeController.h"
#include "profile/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace qvr::test {

class LibraryFixture : public CatalogueFixture {
protected:
    ~LibraryFixture() override { Stop(); }

    void Start()
    {
        window_ = std::make_unique<TfmQvr>(home_.Path(), QString());
        library_ = std::make_unique<TRecordingsLibrary>(window_->pnlTree, window_->pnlList, window_->Actions,
                                                        window_->Actions);
        wiring_ = std::make_unique<TLibraryWiring>(*window_, *library_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Ends the session the way the close steps save it.
    void Stop()
    {
        if (library_) library_->TreeControl().SaveTree();
        wiring_.reset();
        library_.reset();
        window_.reset();
        IniFile = &home_.Ini();
    }
    void Restart()
    {
        Stop();
        Start();
    }

    TFolderTree& Tree() { return library_->Tree(); }
    TFolderTreeController& Control() { return library_->TreeControl(); }
    TRecordingList& List() { return library_->List(); }
    TRecordingGrid& Grid() { return library_->List().Grid(); }
    TMainActions& Actions() { return window_->Actions; }

    // The node at `path` ("Clients/2006"), or null.
    QTreeWidgetItem* Node(const QString& path)
    {
        QTreeWidgetItem* at = nullptr;
        for (const QString& name : path.split('/')) {
            QTreeWidgetItem* found = nullptr;
            const int n = at ? at->childCount() : Tree().topLevelItemCount();
            for (int i = 0; i < n && !found; ++i) {
                QTreeWidgetItem* c = at ? at->child(i) : Tree().topLevelItem(i);
                if (c->text(0) == name) found = c;
            }
            if (!found) return nullptr;
            at = found;
        }
        return at;
    }
    void Select(const QString& path)
    {
        QTreeWidgetItem* node = Node(path);
        ASSERT_NE(node, nullptr) << path.toStdString();
        Tree().setCurrentItem(node);
    }
    QLineEdit* NameEditor() { return Tree().viewport()->findChild<QLineEdit*>(); }
    // Runs an add action and types `name` into the new node (Escape when
    // `confirm` is false); the new node is returned.
    QTreeWidgetItem* AddFolder(QAction* action, const QString& name, bool confirm = true)
    {
        action->trigger();
        QLineEdit* editor = NameEditor();
        EXPECT_NE(editor, nullptr);
        if (!editor) return nullptr;
        editor->setText(name);
        QTest::keyClick(editor, confirm ? Qt::Key_Return : Qt::Key_Escape);
        // The delegate ends the edit through a queued call.
        EXPECT_TRUE(QTest::qWaitFor([this] { return NameEditor() == nullptr; }, 2000));
        return Tree().currentItem();
    }

    std::unique_ptr<TfmQvr> window_;
    std::unique_ptr<TRecordingsLibrary> library_;
    std::unique_ptr<TLibraryWiring> wiring_;
};

}  // namespace qvr::test
