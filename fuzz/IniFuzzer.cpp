// qvr.ini reader: any bytes parse without fault, and what the writer makes
// of them parses back to the same lines.

#include "settings/config/IniFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qvr::TIniEncoding encoding = qvr::TIniEncoding::Utf8;
    const auto lines = qvr::ParseIniText(text, &encoding);
    for (const qvr::IniLine& line : lines) {
        qint64 v = 0;
        qvr::ParseIniInteger(qvr::CleanIniString(line.value), v);
    }
    // Written back as it was read, as the program rewrites the file.
    const auto again = qvr::ParseIniText(qvr::FormatIniText(lines, encoding));
    if (again.size() != lines.size()) std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (again[i].kind != lines[i].kind || again[i].name != lines[i].name || again[i].value != lines[i].value)
            std::abort();
    }
    return 0;
}
