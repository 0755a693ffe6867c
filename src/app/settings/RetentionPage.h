#pragma once
// Retention on the settings' "Storage" page: "Delete recordings older than N days" and
// "Keep the storage folder under N GB", each off until checked, written into
// the settings the dialog edits; below them what would be deleted now with
// those values ("12 recordings, 240 MB"), before the user presses OK.

#include "retention/RetentionPlan.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace qvr {

class TfmSettings;

class TRetentionPage : public QWidget {
    Q_OBJECT
public:
    explicit TRetentionPage(TfmSettings& settings, QWidget* parent = nullptr);

    // Every control shows the settings' value; the recordings are surveyed
    // once for this showing, and the preview is told again.
    void ShowSettings();
    void ShowPreview();

    // Every recording as retention sees it now; without it the preview
    // stays empty. Each change of a value plans over the same survey, so
    // typing a number stays quick on a large catalogue.
    std::function<std::vector<TRetentionCandidate>()> Survey;

    QCheckBox* cbDeleteOlder = nullptr;
    QSpinBox* seDeleteOlderDays = nullptr;
    QCheckBox* cbKeepUnder = nullptr;
    QSpinBox* seKeepUnderGb = nullptr;
    QLabel* lbPreview = nullptr;

private:
    TfmSettings& settings_;
    std::vector<TRetentionCandidate> surveyed_;
};

}  // namespace qvr
