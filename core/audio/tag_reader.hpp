#pragma once
// Byte readers of stream sounds (the SoundStreamBlock tags of a clip) and of
// substreams (chunks appended while playing). Each is both a block source and
// one continuous byte source.
#include <optional>

#include "core/audio/adpcm.hpp"
#include "core/common/buffer.hpp"
#include "core/common/swf_movie.hpp"

namespace pennon_core::backend::audio {

using pennon_common::Slice;
using pennon_common::Substream;
using pennon_common::tag_utils::SwfSlice;

class StreamTagReader final : public ByteSource, public BlockSource {
public:
    StreamTagReader(SwfSlice swf_data, const swf::types::SoundStreamHead& head)
        : swf_data_(std::move(swf_data)),
          mp3_samples_per_block_(head.num_samples_per_block),
          compression_(head.stream_format.compression) {}

    // The next block's audio data, or none when the stream has ended.
    std::optional<SwfSlice> next();
    std::size_t read(std::span<std::uint8_t> dest) override;
    std::unique_ptr<ByteSource> next_block() override;

private:
    SwfSlice swf_data_;
    std::optional<SwfSlice> current_audio_data_;
    std::size_t pos_ = 0;
    std::int32_t mp3_samples_buffered_ = 0;
    std::uint16_t mp3_samples_per_block_;
    swf::types::AudioCompression compression_;
};

class SubstreamTagReader final : public ByteSource, public BlockSource {
public:
    SubstreamTagReader(Substream substream, swf::types::AudioCompression compression, bool headerless_mp3)
        : substream_(std::move(substream)), compression_(compression), headerless_mp3_(headerless_mp3) {}

    // The next chunk, or none when every chunk present has been taken.
    std::optional<Slice> next();
    std::size_t read(std::span<std::uint8_t> dest) override;
    std::unique_ptr<ByteSource> next_block() override;
    const Substream& substream() const { return substream_; }

private:
    Substream substream_;
    std::optional<Slice> current_chunk_;
    std::size_t next_chunk_ = 0;
    swf::types::AudioCompression compression_;
    bool headerless_mp3_;
};

// A byte source over one substream chunk.
class SliceSource final : public ByteSource {
public:
    explicit SliceSource(Slice slice) : slice_(std::move(slice)) {}
    std::size_t read(std::span<std::uint8_t> dest) override { return slice_.read(dest); }

private:
    Slice slice_;
};

}  // namespace pennon_core::backend::audio
