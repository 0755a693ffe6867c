/*
 * Ties TdeWaveFormat to the codec layer with a null driver, so every driver is asked. The
 * description joins the tag's name, when some driver knows the tag, with the text of the first
 * driver that knows the whole format. The chooser works on a copy of the block, and the copy goes
 * back into the block only when the user confirms.
 */
#include "audio/WaveFormat.h"

#include "audio/AcmErrors.h"
#include "audio/acm/Acm.h"
#include "audio/acm/AcmDriver.h"

#include <algorithm>
#include <array>

namespace qvr {

QString FormatDescription(const TWaveFormatBlock& block)
{
    QString prefix;
    TAcmFormatTagDetails tag;
    tag.FormatTag = block.FormatTag();
    // If no driver knows the tag, the prefix stays empty, but the format text can still be found.
    if (acmFormatTagDetailsA(nullptr, tag, acm::kFormatTagDetailsTag) == acm::Ok) {
        prefix = QString::fromStdString(tag.Name).left(48) + QStringLiteral(": ");
    }
    // The layer wants a writable pointer, so it gets a copy and the block itself is never handed
    // over.
    std::array<std::uint8_t, TWaveFormatBlock::kSize> copy;
    std::copy(block.Bytes().begin(), block.Bytes().end(), copy.begin());
    TAcmFormatDetails details;
    details.Format = copy.data();
    details.FormatSize = TWaveFormatBlock::kSize;
    // If no driver knows the whole format, the result is empty, even when the tag was named.
    if (acmFormatDetailsA(nullptr, details, acm::kFormatDetailsFormat) != acm::Ok) return QString();
    return prefix + QString::fromStdString(details.Text).left(128);
}

QString TdeWaveFormat::Description() const
{
    return FormatDescription(*this);
}

bool TdeWaveFormat::ChooseFormat(const QString& title)
{
    std::array<std::uint8_t, kSize> working;
    std::copy(Bytes().begin(), Bytes().end(), working.begin());
    TAcmFormatChoose choose;
    choose.Title = title.toStdString();
    choose.Format = working.data();
    choose.FormatSize = kSize;
    // Cancel or an error leaves the block as it was, because only the working copy was offered.
    const TMMResult result = acmFormatChooseA(choose);
    if (result == acm::Ok) {
        std::copy(working.begin(), working.end(), WaveFormatEx());
        return true;
    }
    if (result == acm::ErrCancelled) return false;
    AcmCheck<EACMConversionError>(result, QStringLiteral("Error selecting format."));
    return false;
}

}  // namespace qvr
