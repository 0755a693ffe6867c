/*
 * The format chooser dialog and the layer's acmFormatChooseA entry point. The constructor walks
 * every driver through the layer's enumeration. It groups each offered format's text and fields
 * into one tags_ entry per run of equal tags, then finds the current format in those lists and
 * selects it. FillFormats refills the attribute list whenever the tag list's index changes.
 * Selected maps the two list indexes back into tags_. acmFormatChooseA runs the dialog through
 * Prompts and writes the chosen fields back into the caller's block.
 */
#include "audio/acm/FormatChooser.h"

#include "audio/acm/Acm.h"
#include "platform/Prompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace qvr {

using acm::TFormatFields;

TFormatChooser::TFormatChooser(QWidget* parent, const QString& title, const TFormatFields& current)
    : QDialog(parent), cbFormatTag_(new QComboBox(this)), cbFormat_(new QComboBox(this))
{
    setObjectName(QStringLiteral("FormatChooser"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Sound Selection") : title);
    cbFormatTag_->setObjectName(QStringLiteral("cbFormatTag"));
    cbFormat_->setObjectName(QStringLiteral("cbFormat"));

    // Every driver's formats, grouped by tag, through the layer's own
    // enumeration.
    acmDriverEnum(
        [this](HAcmDriverId id, std::uint32_t) {
            HAcmDriver driver = nullptr;
            // A driver that does not open adds nothing to the lists.
            if (acmDriverOpen(driver, id, 0) != acm::Ok) return true;
            // 128 bytes is above every driver's MaxFormatSize (18 or 20).
            std::array<std::uint8_t, 128> block{};
            TAcmFormatDetails details;
            details.Format = block.data();
            details.FormatSize = static_cast<std::uint32_t>(block.size());
            // Shared by every format of this driver, so the inner callback can tell whether the
            // tag changed since the previous format.
            TAcmFormatTagDetails tag;
            acmFormatEnumA(
                driver, details,
                [this, &tag, driver](HAcmDriverId, const TAcmFormatDetails& d) {
                    // A new group starts on the first format or when the tag differs from the
                    // previous one. Formats of one tag must therefore arrive together, or the tag
                    // is listed twice.
                    if (tags_.empty() || tag.FormatTag != d.FormatTag) {
                        tag.FormatTag = d.FormatTag;
                        // Fills tag.Name for the group's title; the result code is not checked.
                        acmFormatTagDetailsA(driver, tag, acm::kFormatTagDetailsTag);
                        tags_.push_back({QString::fromStdString(tag.Name), {}, {}});
                    }
                    tags_.back().Texts.push_back(QString::fromStdString(d.Text));
                    // Texts and Formats are pushed together, so the same index names the same
                    // format in both.
                    tags_.back().Formats.push_back(TFormatFields::Read({d.Format, d.FormatSize}));
                    return true;
                },
                0);
            acmDriverClose(driver, 0);
            return true;
        },
        0);

    // Open on the current format; one the lists do not offer (another block
    // size, a modem stream) is put first in its tag's list.
    int tagIndex = 0;
    int formatIndex = 0;
    std::array<std::uint8_t, 128> block{};
    TAcmFormatDetails details;
    details.Format = block.data();
    details.FormatSize = static_cast<std::uint32_t>(block.size());
    // Known only when the current format fits the buffer and the layer accepts it by
    // kFormatDetailsFormat, which also fills details.Text. Otherwise the dialog opens on the first
    // tag and the first format.
    const bool known = current.Write(block) && acmFormatDetailsA(nullptr, details, acm::kFormatDetailsFormat) == acm::Ok;
    // The first group whose formats carry the current tag is taken.
    for (std::size_t t = 0; t < tags_.size() && known; ++t) {
        TTag& tag = tags_[t];
        if (tag.Formats.empty() || tag.Formats.front().Tag != current.Tag) continue;
        tagIndex = static_cast<int>(t);
        // Re-read after Write, so the fields are in their normalised form. For example, PCM read
        // from a 20-byte block carries ExtraSize 2, but it comes back with ExtraSize 0 and matches
        // the PCM list entry.
        const TFormatFields canonical = TFormatFields::Read(block);
        auto it = std::find(tag.Formats.begin(), tag.Formats.end(), canonical);
        if (it == tag.Formats.end()) {
            // Prepended to both vectors so Texts and Formats keep the same indexes.
            tag.Formats.insert(tag.Formats.begin(), canonical);
            tag.Texts.insert(tag.Texts.begin(), QString::fromStdString(details.Text));
            it = tag.Formats.begin();
        }
        formatIndex = static_cast<int>(it - tag.Formats.begin());
        break;
    }

    for (const TTag& tag : tags_) cbFormatTag_->addItem(tag.Name);
    // Set before the signal is connected, so this change does not call FillFormats. The explicit
    // FillFormats call then fills the list, and formatIndex overrides the 0 it selects.
    cbFormatTag_->setCurrentIndex(tagIndex);
    FillFormats(tagIndex);
    cbFormat_->setCurrentIndex(formatIndex);
    connect(cbFormatTag_, &QComboBox::currentIndexChanged, this, &TFormatChooser::FillFormats);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Format:"), cbFormatTag_);
    form->addRow(QStringLiteral("&Attributes:"), cbFormat_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    cbFormat_->setMinimumContentsLength(32);
}

void TFormatChooser::FillFormats(int tag)
{
    cbFormat_->clear();
    // An index outside tags_ (-1 when the tag list is empty) leaves the attribute list empty.
    if (tag < 0 || tag >= static_cast<int>(tags_.size())) return;
    for (const QString& text : tags_[static_cast<std::size_t>(tag)].Texts) cbFormat_->addItem(text);
    cbFormat_->setCurrentIndex(0);
}

TFormatFields TFormatChooser::Selected() const
{
    const int t = cbFormatTag_->currentIndex();
    const int f = cbFormat_->currentIndex();
    // Any invalid index gives a format with Tag 0, which acmFormatChooseA treats as cancelled.
    if (t < 0 || f < 0 || t >= static_cast<int>(tags_.size())) return {};
    const TTag& tag = tags_[static_cast<std::size_t>(t)];
    return f < static_cast<int>(tag.Formats.size()) ? tag.Formats[static_cast<std::size_t>(f)] : TFormatFields{};
}

TMMResult acmFormatChooseA(TAcmFormatChoose& choose)
{
    // 18 bytes is the fixed header that Read and Write need.
    if (choose.Format == nullptr || choose.FormatSize < 18) return acm::ErrInvalidParam;
    const TFormatFields current = TFormatFields::Read({choose.Format, choose.FormatSize});
    // With no owner the dialog is parented to PromptsParent(); an empty title becomes "Sound
    // Selection" in the constructor.
    TFormatChooser dialog(choose.Owner ? choose.Owner : PromptsParent(), QString::fromStdString(choose.Title), current);
    if (Prompts().ExecDialog(dialog) != QDialog::Accepted) return acm::ErrCancelled;
    const TFormatFields chosen = dialog.Selected();
    if (chosen.Tag == 0) return acm::ErrCancelled;
    // Write fails when the caller's block is smaller than the chosen format's Size(). An IMA ADPCM
    // choice needs 20 bytes, so an 18-byte block gives ErrNotPossible.
    return chosen.Write({choose.Format, choose.FormatSize}) ? acm::Ok : acm::ErrNotPossible;
}

}  // namespace qvr
