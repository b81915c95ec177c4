/*
 * Stream sounds are found by walking the movie's tags one shown frame at a time, and substream
 * sounds by taking chunks in order. In both readers next() advances to the next piece of audio,
 * read() joins the pieces into one run of bytes, and next_block() hands out one piece as its own
 * source. The last two share the position that next() moves, so a piece taken by one is not given
 * by the other.
 */
#include "core/audio/tag_reader.hpp"

#include <algorithm>
#include <cstring>

#include "base/log.hpp"

namespace pennon_core::backend::audio {

namespace {

constexpr const char* kTagReaderTarget = "pennon_core::backend::audio";
constexpr std::uint16_t kShowFrame = 1;
constexpr std::uint16_t kSoundStreamBlock = 19;

// Decides only whether a warning is logged; a tag that is not used is skipped by its length either
// way.
bool is_unknown_tag(std::uint16_t code) {
    switch (code) {
        case 3:
        case 16:
        case 25:
        case 27:
        case 29:
        case 30:
        case 31:
        case 38:
        case 42:
        case 44:
        case 47:
        case 67:
        case 68:
        case 79:
        case 80:
        case 81:
        case 85:
        case 92: return true;
        default: return (code >= 49 && code <= 55) || code >= 95;
    }
}

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
    // The top byte is made unsigned before the shift, since a value of 128 or more shifted by 24
    // does not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Both offsets count from the start of s, not from the start of the underlying data.
SwfSlice sub(const SwfSlice& s, std::size_t from, std::size_t to) {
    SwfSlice out = s;
    out.start = s.start + from;
    out.end = s.start + to;
    return out;
}

}  // namespace

// Each turn of the outer loop reads tags up to and including a ShowFrame, or to the end of the
// data. The first sound block found there is returned; further blocks in the same frame are passed
// over.
std::optional<SwfSlice> StreamTagReader::next() {
    bool is_mp3 = compression_ == swf::types::AudioCompression::Mp3;
    std::span<const std::uint8_t> data = swf_data_.data();
    for (;;) {
        std::optional<SwfSlice> found;
        for (;;) {
            // pos_ never exceeds the size, so this subtraction cannot wrap.
            if (data.size() - pos_ < 2) {
                pos_ = data.size();
                break;
            }
            // The code is the top 10 bits and the length the low 6: 0x04C5 is code 19 with 5
            // bytes. A length of 0x3F means that a 32-bit length follows.
            std::uint16_t header = le16(data.data() + pos_);
            std::uint16_t code = header >> 6;
            std::size_t len = header & 0x3F;
            std::size_t at = pos_ + 2;
            if (len == 0x3F) {
                if (data.size() - at < 4) {
                    PENNON_ERROR(kTagReaderTarget, "Unexpected EOF when reading tag");
                    pos_ = data.size();
                    break;
                }
                len = le32(data.data() + at);
                at += 4;
            }
            // Compared by subtraction because at + len could overflow with a huge length.
            if (len > data.size() - at) {
                PENNON_ERROR(kTagReaderTarget, "Unexpected EOF when reading tag");
                pos_ = data.size();
                break;
            }
            pos_ = at + len;
            if (code == kSoundStreamBlock) {
                if (!found) {
                    std::size_t from = at;
                    // An MP3 block begins with 4 bytes that are not audio, the first two being its
                    // sample count. A block of 3 bytes or fewer is passed on whole and adds no
                    // samples.
                    if (is_mp3 && len > 3) {
                        mp3_samples_buffered_ += le16(data.data() + at);
                        from += 4;
                    }
                    found = sub(swf_data_, from, at + len);
                }
            } else if (code == kShowFrame) {
                if (is_mp3) mp3_samples_buffered_ -= mp3_samples_per_block_;
                break;
            } else if (is_unknown_tag(code)) {
                PENNON_WARN(kTagReaderTarget, "Unknown tag code: {}", code);
            }
        }
        if (found) return found;
        // An MP3 block may cover several frames, so a frame without one need not end the stream.
        // With 1000 samples per block, a block of 2304 leaves 1304 after its own frame; empty
        // frames then leave 304 and -696, and the search goes on, but -1696 ends it. Other formats
        // end at the first frame without a block.
        if (is_mp3 && pos_ < data.size() && mp3_samples_buffered_ > -static_cast<std::int32_t>(mp3_samples_per_block_))
            continue;
        return std::nullopt;
    }
}

std::size_t StreamTagReader::read(std::span<std::uint8_t> dest) {
    for (;;) {
        // Empty blocks are passed over, so 0 for a non-empty dest means that next() found no more
        // audio.
        if (current_audio_data_ && !current_audio_data_->is_empty()) {
            std::size_t n = std::min(dest.size(), current_audio_data_->len());
            std::memcpy(dest.data(), current_audio_data_->data().data(), n);
            current_audio_data_->start += n;
            return n;
        }
        if (dest.empty()) return 0;
        current_audio_data_ = next();
        if (!current_audio_data_) return 0;
    }
}

std::unique_ptr<ByteSource> StreamTagReader::next_block() {
    auto block = next();
    if (!block) return nullptr;
    return std::make_unique<Cursor>(block->entire_data, block->data());
}

std::optional<Slice> SubstreamTagReader::next() {
    // The index moves only when a chunk is there, so a call after the end can pick up a chunk
    // appended since.
    auto chunk = substream_.nth_chunk(next_chunk_);
    if (!chunk) return std::nullopt;
    ++next_chunk_;
    bool is_mp3 = compression_ == swf::types::AudioCompression::Mp3;
    // Chunks with the 4-byte MP3 block header lose it here; headerless ones must keep those bytes,
    // which are already audio.
    if (is_mp3 && !headerless_mp3_ && chunk->len() > 3)
        chunk = Slice(chunk->buffer(), chunk->start() + 4, chunk->end());
    current_chunk_ = chunk;
    return chunk;
}

std::size_t SubstreamTagReader::read(std::span<std::uint8_t> dest) {
    for (;;) {
        if (current_chunk_ && current_chunk_->len() > 0) return current_chunk_->read(dest);
        if (dest.empty()) return 0;
        // The returned chunk is not needed, as next() has also stored it in current_chunk_ for the
        // next turn.
        if (!next()) return 0;
    }
}

std::unique_ptr<ByteSource> SubstreamTagReader::next_block() {
    auto chunk = next();
    if (!chunk) return nullptr;
    // next() has just stored this chunk for read(); without the reset, read() would give the same
    // bytes again.
    current_chunk_.reset();
    return std::make_unique<SliceSource>(*chunk);
}

}  // namespace pennon_core::backend::audio
