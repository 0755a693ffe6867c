// The modem's capability replies: any bytes, line by line, parse without
// fault or hang; what is accepted is a coding the program knows, within the
// record's field sizes, and a gain range is either left alone or ordered.

#include "setup/CapabilityReplies.h"

#include <QStringTokenizer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString reply = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qvr::TVsmLineParser parser;
    for (const QStringView line : QStringView(reply).tokenize(QLatin1Char('\n'))) {
        if (!parser.ParseVsmLine(qvr::TrimBlanks(line.toString()))) continue;
        const QString name = parser.Current.Name.Text();
        if (name != "UNSIGNED PCM" && name != "SIGNED PCM" && name != "ULAW" && name != "ALAW" && name != "IMA ADPCM")
            std::abort();
        if (parser.Current.bps.Length == 0 || !parser.BuildVsmCommand().startsWith("at+vsm=")) std::abort();
    }
    for (const char* prefix : {"+VGR:", "+VGT:"}) {
        std::pair range{7, 9};
        qvr::ParseGainRange(reply, QLatin1String(prefix), range);
        if (range != std::pair{7, 9} && range != std::pair{-1, -1} && range.first >= range.second) std::abort();
    }
    return 0;
}
