/*
 * Loads a whole file into memory and walks its FLV tags in order, copying the video ones out as
 * plain byte vectors that a decoder test can feed in one by one. Raw reference pictures come
 * through the same file reader and are measured against decoded planes by signal-to-noise ratio.
 * The tags own their bytes, so they outlive the buffer they were cut from.
 */
#pragma once
// Test support: the video tags of an FLV file and raw reference frames.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flv/header.hpp"
#include "flv/tag.hpp"

namespace video_test {

struct VideoTag {
    std::uint8_t codec = 0;
    std::uint8_t frame_type = 0;
    std::vector<std::uint8_t> body;     // the tag's data, header byte included
    std::vector<std::uint8_t> payload;  // without the header byte (codec-specific fields removed)
    bool avc_config = false;
};

// A file that cannot be opened reads as empty, so callers have to check sizes.
inline std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<VideoTag> video_tags(const std::vector<std::uint8_t>& file) {
    std::vector<VideoTag> out;
    flv_reader::Bytes bytes(file);
    std::uint64_t pos = 0;
    if (!flv_reader::Header::parse(bytes, pos)) return out;
    for (;;) {
        std::uint64_t start = pos;
        auto tag = flv_reader::tag::Tag::parse(bytes, pos);
        if (!tag) break;
        auto* video = std::get_if<flv_reader::video::VideoData>(&tag->data);
        if (!video) continue;
        VideoTag t;
        t.codec = video->codec_id;
        t.frame_type = video->frame_type;
        // Previous-tag-size (4) and the 11-byte tag header come first.
        std::uint64_t data_start = start + 4 + 11;
        // The size is big-endian after the 4-byte previous size and the type byte: 00 01 2C gives
        // 300, so the body is bytes start + 15 up to start + 315.
        std::uint64_t data_size = (std::uint64_t{file[start + 5]} << 16) | (file[start + 6] << 8) | file[start + 7];
        t.body.assign(file.begin() + static_cast<std::ptrdiff_t>(data_start),
                      file.begin() + static_cast<std::ptrdiff_t>(data_start + data_size));
        if (auto* d = std::get_if<flv_reader::video::Data>(&video->data)) {
            t.payload.assign(d->payload.begin(), d->payload.end());
        } else if (auto* s = std::get_if<flv_reader::video::AvcSequenceHeader>(&video->data)) {
            t.payload.assign(s->payload.begin(), s->payload.end());
            t.avc_config = true;
        } else if (auto* n = std::get_if<flv_reader::video::AvcNalu>(&video->data)) {
            t.payload.assign(n->payload.begin(), n->payload.end());
        } else {
            // Other payload kinds are dropped, so an index into the result counts returned tags,
            // not FLV tags.
            continue;
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Peak signal-to-noise ratio of two planes in dB (infinity when equal).
inline double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    // Also the answer for n = 0; a finite number keeps minimums and printing simple.
    if (sum == 0) return 1e9;
    // With all samples off by one, sum equals n and the result is 48.13 dB.
    return 10.0 * std::log10(255.0 * 255.0 * double(n) / sum);
}

}  // namespace video_test
