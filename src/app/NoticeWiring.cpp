/*
 * Passes the engine's caller ID, counted rings and end of ringing, and each recording the
 * recording control enters, to the desktop notices, with the caller described as a number, an ID
 * name and a phone-book name. The notices ask at each event whether the setting is on. Their Play
 * and Show requests come back here: the recording is found in the catalogue by its Id, its folder
 * is made current in the tree, and its row is located.
 */
#include "app/NoticeWiring.h"

#include "app/RecordingControl.h"
#include "app/shell/MainWindow.h"
#include "engine/ModemEngine.h"
#include "library/RecordingsLibrary.h"
#include "library/catalogue/CallerText.h"
#include "library/tree/FolderTree.h"
#include "notify/DBusNotifications.h"
#include "notify/DesktopNotices.h"
#include "settings/SettingsStore.h"

#include <QAction>

namespace qvr {

TNoticeWiring::TNoticeWiring(TfmQvr& window, TRecordingsLibrary& library, TfmModem& modem,
                             TRecordingControl& recording)
    : window_(window), library_(library), service_(std::make_unique<TDBusNotifications>())
{
    // The setting is read at each notice, so switching it takes effect at once; without a settings
    // object no notice is shown.
    notices_ = std::make_unique<TDesktopNotices>(*service_, [] { return fmSettings && fmSettings->cbNotices; });
    connect(&modem, &TfmModem::CallerIdShown, this, [this](const QString& number, const QString& name) {
        notices_->CallRinging(Describe(number, name));
    });
    connect(&modem, &TfmModem::RingCounted, this, [this](int count) { notices_->RingCounted(count); });
    connect(&modem, &TfmModem::CallerIdHidden, this, [this] { notices_->RingingOver(); });
    connect(&recording, &TRecordingControl::RecordingEntered, this,
            [this](const QString& id, qint64 seconds, const QString& comment) {
                // A recording's comment carries its caller text, which is split into number and
                // name for the notice.
                const TCallerParts caller = SplitCallerText(comment);
                notices_->RecordingFinished(Describe(caller.Number, caller.Name), seconds, id);
            });
    connect(notices_.get(), &TDesktopNotices::PlayRequested, this, &TNoticeWiring::PlayRecording);
    connect(notices_.get(), &TDesktopNotices::ShowRequested, this, &TNoticeWiring::ShowRecording);
}

TNoticeWiring::~TNoticeWiring() = default;

TCallerDescription TNoticeWiring::Describe(const QString& number, const QString& idName) const
{
    TCallerDescription caller{number, idName, {}};
    // The book name stays empty when no lookup is set or when the number is blank or only spaces.
    if (BookName && !number.trimmed().isEmpty()) caller.BookName = BookName(number);
    return caller;
}

bool TNoticeWiring::SelectRecording(const QString& recordingId)
{
    if (recordingId.isEmpty()) return false;
    TCatalogueTable& recordings = library_.Catalogue().Recordings();
    const int idField = recordings.FieldIndex(QStringLiteral("Id"));
    const int folderField = recordings.FieldIndex(TCatalogue::kFolderId);
    QString folderId;
    bool found = false;
    // A linear search over all catalogue rows by Id; the first match gives the folder.
    for (const auto& [rowId, values] : recordings.AllRows()) {
        if (values[idField].toString() == recordingId) {
            folderId = values[folderField].toString();
            found = true;
            break;
        }
    }
    // Deleted since its notice came up.
    if (!found) return false;
    TFolderTree& tree = library_.Tree();
    // The tree moves only when the recording lies in another folder; if no node has that folder's
    // id, the current folder stays as it is.
    if (library_.Catalogue().CurrentFolderId() != folderId) {
        for (QTreeWidgetItem* node : tree.Nodes()) {
            if (TFolderTree::FolderId(node) == folderId) {
                tree.setCurrentItem(node);
                break;
            }
        }
    }
    // The result says whether the row could be located; PlayRecording plays nothing when it is
    // false.
    return recordings.Locate(QStringLiteral("Id"), recordingId);
}

void TNoticeWiring::ShowRecording(const QString& recordingId)
{
    // The window comes up even when the recording is no longer there, because the selection's
    // result is not used.
    window_.ShowFromTray();
    SelectRecording(recordingId);
}

void TNoticeWiring::PlayRecording(const QString& recordingId)
{
    window_.ShowFromTray();
    if (!SelectRecording(recordingId)) return;
    // While a call is recorded Play is off: the recording is shown, not played.
    if (!window_.Actions.Play1->isEnabled()) return;
    // Playback that is under way is stopped first: Play on a paused or wound player only resumes
    // it and would not start the selected file.
    if (window_.Hooks.StopPlayback) window_.Hooks.StopPlayback();
    window_.Actions.Play1->trigger();
}

}  // namespace qvr
