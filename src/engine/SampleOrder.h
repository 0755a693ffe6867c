#pragma once
// Linear voice samples travel two ways: two's complement (silence is 0x00)
// or offset binary (silence is 0x80, 0x8000 for 16 bits). Modem families
// differ, and a coding named only "8-BIT LINEAR" does not say which one it
// sends: read the wrong way, every sample's sign is wrong and the recording
// is loud noise. Line audio keeps crossing its own centre value in small
// steps; read the wrong way, each such crossing becomes a jump across the
// whole range, and that tells the two apart.

#include "profile/CompressionRec.h"

#include <cstdint>
#include <span>

namespace qvr {

enum class TSampleOrder { Unsure, Signed, Unsigned };

// The order whose reading of `start` (8-bit samples, or 16-bit little-endian
// ones) is line audio: silence, speech and tones cross their centre in
// small steps, and a quiet line sits at it. Unsure when the start does not
// say: too short, a loud high tone or clipping whose steps are too wide to
// read, or noise over the whole range.
TSampleOrder JudgeSampleOrder(std::span<const std::uint8_t> start, int bits);

// The order a PCM coding's name states ("SIGNED PCM", "16-BIT SIGNED
// LINEAR", "UNSIGNED PCM"...); Unsure for a "LINEAR" coding whose name
// states neither.
TSampleOrder StatedSampleOrder(const TCompressionRec& coding);

// The order of a linear coding that the name leaves open, before the line
// has told: what 8-bit linear codings send most often (offset binary) and
// what 16-bit ones send in practice (two's complement).
TSampleOrder UsualSampleOrder(int bits);

}  // namespace qvr
