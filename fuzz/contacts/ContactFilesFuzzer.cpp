// Contacts files: any bytes read as a vCard file and as CSV end in cards or
// in the file's refusal, never in a fault or a hang. Every card has a name
// and at least one number, none of them empty, and number matching is the
// same both ways round.

#include "contacts/CsvContacts.h"
#include "contacts/NumberMatch.h"
#include "contacts/VCardReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckCards(const QList<qvr::TContactCard>& cards)
{
    for (const qvr::TContactCard& card : cards) {
        if (card.Name.isEmpty() || card.Numbers.isEmpty()) std::abort();
        for (qsizetype i = 0; i < card.Numbers.size(); ++i) {
            const QString& n = card.Numbers[i];
            if (n.isEmpty()) std::abort();
            const QString digits = qvr::SignificantDigits(n);
            if (digits.startsWith(QLatin1Char('0'))) std::abort();
            if (!digits.isEmpty() && !qvr::DigitsMatch(digits, digits)) std::abort();
            // Each against the next: a card may hold hundreds of numbers, and
            // every pair would make an input's work grow with their square.
            const QString& other = card.Numbers[(i + 1) % card.Numbers.size()];
            if (qvr::SameNumber(n, other) != qvr::SameNumber(other, n)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        CheckCards(qvr::ReadVCards(bytes));
    } catch (const qvr::EContactFileError&) {
    }
    try {
        CheckCards(qvr::ReadContactsCsv(bytes));
    } catch (const qvr::EContactFileError&) {
    }
    return 0;
}
