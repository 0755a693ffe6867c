#pragma once
// TfmAudio, the playback engine: decodes a recording into the playback PCM
// in memory (8000 Hz, 8-bit unsigned, mono), encodes such PCM back into the
// recording's own coding, and plays PCM from memory on the sound card. The
// main window feeds its level display from it; the post-processing dialogs
// load, preview and save recordings through it.

#include "audio/AudioConvertor.h"
#include "audio/output/AudioOut.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

namespace qvr {

class TdeRIFFAudioWriter;

class TfmAudio : public QObject {
    Q_OBJECT
public:
    // 256 ms of playback PCM: the piece played and saved at a time.
    static constexpr int kChunk = 2048;

    explicit TfmAudio(QObject* parent = nullptr);
    ~TfmAudio() override;

    // Appends the recording's PCM to `pcm` (emptied or new) and leaves it at
    // its end; remembers the file's format for SavePcm. A file that cannot
    // be read or converted raises EACMConversionError "Error was created
    // during pcm conversion"; `pcm` keeps what was appended.
    void LoadPcm(const QString& fileName, QIODevice& pcm);
    // Encodes all of `pcm` into the format of the file last loaded and
    // replaces `fileName` with the result. The new file is written beside it
    // and takes its place only when complete: on failure (false, nothing
    // shown) the recording is as it was. PCM too short for one block of the
    // coding gives a file with a header and no audio. `pcm` is left where it
    // was, so a playback of it goes on.
    bool SavePcm(const QString& fileName, QIODevice& pcm);
    // Plays `pcm` from its start and returns at once; the output closes
    // itself after the last buffer has been heard. While a playback runs,
    // the next five buffers of `pcm` queue behind those still playing.
    void StartPlay(QIODevice& pcm);
    // Closes the output (nothing when closed); returns false.
    bool StopPlay();

    TdeAudioConvertor pcmConverter1;  // file -> playback PCM; FormatIn is the file last loaded
    TdeAudioConvertor pcmConverter2;  // never opened; FormatOut is the output's format
    TdeAudioConvertor Converter;      // playback PCM -> the file's format, for SavePcm
    TdeAudioOut AudioOut;             // its Active flag tells whether a playback runs

private:
    void pcmConverter1AudioConverted(TdeAudioConvertor& sender, std::span<const std::uint8_t> audio);
    void ConverterAudioConverted(TdeAudioConvertor& sender, std::span<const std::uint8_t> audio);
    void AudioOutAudioPlayed(QObject* sender, std::uint8_t* audioData, std::uint32_t audioDataSize);
    // Reads up to `size` bytes of the current stream into `buffer` and fills
    // the rest with silence.
    void ReadChunk(std::uint8_t* buffer, std::uint32_t size);

    QPointer<QIODevice> pcm_;  // the current PCM stream, owned by the caller
    TdeRIFFAudioWriter* writer_ = nullptr;  // SavePcm's, while it saves
};

extern TfmAudio* fmAudio;

}  // namespace qvr
