#pragma once
// Reads WAV (RIFF/WAVE) files: one segment, the data chunk, in the format of
// the fmt chunk.

#include "audio/AudioStream.h"

namespace qvr {

class TdeRIFFAudioReader : public TdeAbstractAudioReader {
public:
    // Parses the header at once from the stream's position; raises
    // EACMAudioReadError "Invalid file format." when the stream is not a WAV
    // file: wrong "RIFF" or "WAVE" mark, a RIFF size of 0 (a header never
    // completed), an fmt chunk above 128 bytes, or no fmt and data chunk.
    // Chunk names are matched in any letter case. After a chunk of odd size
    // a zero pad byte is skipped; chunks that follow at once (as this
    // program's writer puts them) are read as they are.
    explicit TdeRIFFAudioReader(QIODevice& stream);

    int SegmentCount() const override { return 1; }
    const TdeWaveFormat& SegmentFormat(int) const override { return Format(); }
    std::uint32_t SegmentSize(int) const override { return dataSize_; }
    void SeekSegment(int index) override;
    // Reads min(size, data size) bytes from the first data byte on; fewer
    // when the file is shorter than its header says.
    std::int64_t ReadSegment(int index, void* buffer, std::int64_t size) override;

    std::int64_t DataOffset() const { return dataOffset_; }

private:
    std::int64_t dataOffset_ = 0;
    std::uint32_t dataSize_ = 0;
};

}  // namespace qvr
