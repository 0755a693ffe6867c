/*
 * Builds, at compile time, the three 256-entry tables a G.711 coding needs from its own expand and
 * compress functions, and converts whole buffers with them. Decoding always goes through ToS16 or
 * ToU8. Encoding 8-bit PCM uses FromU8, while 16-bit samples go through the stored Encode pointer,
 * one call each.
 */
#pragma once
// The lookup tables both G.711 codings build from their own formulas: the
// 256 codes expanded to 16 and to 8 bits, and the code of every 8-bit sample.

#include "audio/codecs/Pcm.h"

#include <array>
#include <cstdint>
#include <span>

namespace qvr::codec {

struct TG711Tables {
    using TDecode = std::int16_t (*)(int code);
    using TEncode = std::uint8_t (*)(int sample);

    std::array<std::int16_t, 256> ToS16{};
    std::array<std::uint8_t, 256> ToU8{};
    std::array<std::uint8_t, 256> FromU8{};
    TEncode Encode = nullptr;

    static constexpr TG711Tables Build(TDecode decode, TEncode encode)
    {
        TG711Tables t;
        for (int c = 0; c < 256; ++c) {
            t.ToS16[c] = decode(c);
            t.ToU8[c] = S16ToU8(t.ToS16[c]);
            // Each possible 8-bit sample is widened and compressed once here, so encoding 8-bit
            // PCM costs one lookup a sample.
            t.FromU8[c] = encode(U8ToS16(static_cast<std::uint8_t>(c)));
        }
        t.Encode = encode;
        return t;
    }

    // dst must hold codes.size() samples of bits/8 bytes each; any bits other than 8 takes the
    // 16-bit path.
    void DecodeToPcm(std::span<const std::uint8_t> codes, int bits, std::uint8_t* dst) const
    {
        if (bits == 8) {
            for (std::size_t i = 0; i < codes.size(); ++i) dst[i] = ToU8[codes[i]];
        } else {
            for (std::size_t i = 0; i < codes.size(); ++i) StoreS16(dst + 2 * i, ToS16[codes[i]]);
        }
    }

    // src must hold codes.size() samples; every slot of codes is written, and any bits other than
    // 8 reads 16-bit samples.
    void EncodeFromPcm(const std::uint8_t* src, int bits, std::span<std::uint8_t> codes) const
    {
        if (bits == 8) {
            for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = FromU8[src[i]];
        } else {
            for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = Encode(LoadS16(src + 2 * i));
        }
    }
};

}  // namespace qvr::codec
