/*
 * Builds the retention controls of the Storage page and keeps them, the settings object and a
 * preview in step. Each control writes its value straight into the settings and then redraws the
 * preview. ShowSettings works the other way: it loads the controls with their signals blocked, so
 * loading writes nothing back, and it takes a single survey of the recordings through the Survey
 * callback. ShowPreview plans retention over that stored survey with the current policy and clock,
 * so ShowSettings must run first for the preview to show counts for the current recordings.
 */
#include "app/settings/RetentionPage.h"

#include "platform/Clock.h"
#include "retention/Retention.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qvr {

TRetentionPage::TRetentionPage(TfmSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    cbDeleteOlder = new QCheckBox(QStringLiteral("Delete recordings older than"));
    cbDeleteOlder->setObjectName(QStringLiteral("cbDeleteOlder"));
    seDeleteOlderDays = new QSpinBox;
    seDeleteOlderDays->setObjectName(QStringLiteral("seDeleteOlderDays"));
    seDeleteOlderDays->setSuffix(QStringLiteral(" days"));
    cbKeepUnder = new QCheckBox(QStringLiteral("Keep the storage folder under"));
    cbKeepUnder->setObjectName(QStringLiteral("cbKeepUnder"));
    seKeepUnderGb = new QSpinBox;
    seKeepUnderGb->setObjectName(QStringLiteral("seKeepUnderGb"));
    seKeepUnderGb->setSuffix(QStringLiteral(" GB"));
    lbPreview = new QLabel;
    lbPreview->setObjectName(QStringLiteral("lbRetentionPreview"));
    lbPreview->setTextFormat(Qt::PlainText);
    // The rules as a tip: the page has no line to spare on a small screen.
    const QString rules = QStringLiteral("Oldest first, at start and once a day; never in folders marked \"Keep\", "
                                         "nor what plays, records or is post-processed.");
    // The tooltip goes on the two boxes and on the preview, not on the spin boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{cbDeleteOlder, cbKeepUnder, lbPreview}) w->setToolTip(rules);

    auto* grid = new QGridLayout;
    grid->addWidget(cbDeleteOlder, 0, 0);
    grid->addWidget(seDeleteOlderDays, 0, 1);
    grid->addWidget(cbKeepUnder, 1, 0);
    grid->addWidget(seKeepUnderGb, 1, 1);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addWidget(lbPreview);

    connect(cbDeleteOlder, &QCheckBox::toggled, this, [this](bool on) {
        settings_.cbDeleteOlder = on;
        ShowPreview();
    });
    connect(seDeleteOlderDays, &QSpinBox::valueChanged, this, [this](int days) {
        settings_.seDeleteOlderDays.SetValue(days);
        ShowPreview();
    });
    connect(cbKeepUnder, &QCheckBox::toggled, this, [this](bool on) {
        settings_.cbKeepUnder = on;
        ShowPreview();
    });
    connect(seKeepUnderGb, &QSpinBox::valueChanged, this, [this](int gb) {
        settings_.seKeepUnderGb.SetValue(gb);
        ShowPreview();
    });
}

void TRetentionPage::ShowSettings()
{
    const auto showBox = [](QCheckBox* box, bool on) {
        // Signals are blocked so that showing a value does not fire the handlers that write into
        // the settings.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    const auto showValue = [](QSpinBox* box, const TRangeValue& value) {
        const QSignalBlocker quiet(box);
        // The range is set before the value, so a stored value that lies outside the old range is
        // not clamped by it.
        box->setRange(value.Min(), value.Max());
        box->setValue(value.Value());
    };
    showBox(cbDeleteOlder, settings_.cbDeleteOlder);
    showValue(seDeleteOlderDays, settings_.seDeleteOlderDays);
    showBox(cbKeepUnder, settings_.cbKeepUnder);
    showValue(seKeepUnderGb, settings_.seKeepUnderGb);
    // Without a Survey callback the stored survey is emptied, and ShowPreview then clears the
    // label.
    surveyed_ = Survey ? Survey() : std::vector<TRetentionCandidate>();
    ShowPreview();
}

void TRetentionPage::ShowPreview()
{
    // Each spin box follows its box's state in the settings, so this holds after a user edit as
    // well as after ShowSettings.
    seDeleteOlderDays->setEnabled(settings_.cbDeleteOlder);
    seKeepUnderGb->setEnabled(settings_.cbKeepUnder);
    const TRetentionPolicy policy = RetentionPolicyOf(settings_);
    // When no rule is active this message is shown even if there is no survey.
    if (!policy.Active()) {
        lbPreview->setText(QStringLiteral("Retention is off: no recording is deleted."));
        return;
    }
    if (!Survey) {
        lbPreview->clear();
        return;
    }
    // Plans over the survey taken in ShowSettings rather than a new one; the total is what the
    // plan would delete at this moment.
    const TRetentionTotal total = TotalOf(surveyed_, PlanRetention(surveyed_, policy, Clock().Now()));
    lbPreview->setText(QStringLiteral("Deleted now with these values: ") + DescribeTotal(total));
}

}  // namespace qvr
