// Generated VP6 and VP6-with-alpha streams decoded by the VP6 decoder, every
// frame's planes compared with ffmpeg's decode of the same file; and the same
// streams with their bodies replaced by random bytes, which must give errors or
// pictures, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testlib/vp6gen/vp6_generator.hpp"
#include "video/software/decoder/vp6.hpp"
#include "video/software/tests/capture_sink.hpp"

namespace vp6_corpus_test {

namespace {

using Sink = video_test::Capture;

// A path that can't be opened gives an empty vector, the same as an empty file. A missing stream
// or reference therefore shows up in the tests as a failed size check, not as an error here.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The video tags' payloads after the codec byte and the adjust byte.
std::vector<std::vector<std::uint8_t>> flv_frames(const std::vector<std::uint8_t>& f) {
    std::vector<std::vector<std::uint8_t>> out;
    // The first tag follows the 9-byte FLV header and the 4-byte size field that stands before it.
    std::size_t pos = 13;
    while (pos + 11 <= f.size()) {
        // The payload size is a 24-bit big-endian number after the tag's type byte: bytes 00 01 2C
        // give 300. The tag header is 11 bytes in all, which is why the loop needs that many left.
        const std::size_t size = std::size_t{f[pos + 1]} << 16 | std::size_t{f[pos + 2]} << 8 | f[pos + 3];
        const std::size_t body = pos + 11;
        // A tag cut off by the end of the file ends the walk; the frames found so far are still
        // returned.
        if (body + size > f.size()) break;
        // Type 9 is video. A payload of exactly two bytes gives an empty frame, which still
        // counts, so that indexes stay in step with the reference's frames.
        if (f[pos] == 9 && size >= 2)
            out.emplace_back(f.begin() + static_cast<std::ptrdiff_t>(body + 2),
                             f.begin() + static_cast<std::ptrdiff_t>(body + size));
        // Each tag is followed by four bytes repeating its size.
        pos = body + size + 4;
    }
    return out;
}

// Used only to describe a mismatch, not to decide one. If every sample is off by 1, the result is
// 10 * log10(65025), about 48.1 dB.
double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double se = 0;
    for (std::size_t i = 0; i < n; ++i) se += (a[i] - b[i]) * (a[i] - b[i]);
    // Equal planes would divide by zero below. The empty alpha plane of an opaque stream (n = 0)
    // also ends here.
    if (se == 0) return INFINITY;
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(n) / se);
}

struct Entry {
    std::string name;
    int codec = 0, width = 0, height = 0, frames = 0;
};

std::vector<Entry> manifest() {
    std::vector<Entry> out;
    std::ifstream in(std::string(VP6_FIXTURES) + "/manifest.txt");
    // One entry is filled again for each line; the loop ends at the first line that lacks a field
    // or has a malformed number.
    Entry e;
    while (in >> e.name >> e.codec >> e.width >> e.height >> e.frames) out.push_back(e);
    return out;
}

TEST(Vp6Corpus, EveryFrameEqualsFfmpegsDecode) {
    const auto entries = manifest();
    // Without a floor, an empty or unreadable manifest would make the loop below pass without
    // checking anything.
    ASSERT_GE(entries.size(), 200u);
    int alpha_streams = 0, frames_checked = 0;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string base = std::string(VP6_FIXTURES) + "/" + e.name;
        const auto err = read_file(base + ".err");
        EXPECT_TRUE(err.empty()) << "ffmpeg: " << std::string(err.begin(), err.end());
        const auto reference = read_file(base + ".yuv");
        const bool alpha = e.codec == 5;
        alpha_streams += alpha;
        const std::size_t w = static_cast<std::size_t>(e.width), h = static_cast<std::size_t>(e.height);
        // Chroma planes round up, so an odd size keeps its last column and row. A 139 x 109
        // picture has 70 x 55 chroma and takes 15151 + 2 * 3850 = 22851 bytes, or 38002 with
        // alpha.
        const std::size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
        const std::size_t frame_bytes = w * h + 2 * cw * ch + (alpha ? w * h : 0);
        ASSERT_EQ(reference.size(), frame_bytes * static_cast<std::size_t>(e.frames)) << "ffmpeg's frame count";
        const auto frames = flv_frames(read_file(base + ".flv"));
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(e.frames));
        // One decoder serves the whole stream, because inter frames predict from the pictures
        // decoded before them.
        pennon_video_software::decoder::vp6::Vp6Decoder decoder(alpha, static_cast<std::uint16_t>(w),
                                                                static_cast<std::uint16_t>(h));
        Sink sink;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            pennon_video::EncodedFrame ef{
                alpha ? pennon_video::VideoCodec::Vp6WithAlpha : pennon_video::VideoCodec::Vp6, frames[i],
                static_cast<std::uint32_t>(i)};
            auto r = decoder.decode_frame_dyn(ef, sink);
            ASSERT_TRUE(r) << "frame " << i << ": " << r.error().display();
            ASSERT_EQ(sink.data.size(), frame_bytes);
            const std::uint8_t* want = reference.data() + i * frame_bytes;
            if (std::equal(sink.data.begin(), sink.data.end(), want)) {
                ++frames_checked;
                continue;
            }
            const std::size_t sizes[4] = {w * h, cw * ch, cw * ch, alpha ? w * h : 0};
            std::size_t off = 0;
            std::ostringstream report;
            for (int p = 0; p < 4; ++p) {
                report << " "
                       << "YUVA"[p] << "=" << psnr(sink.data.data() + off, want + off, sizes[p]) << "dB";
                off += sizes[p];
            }
            // The search needs no bound: the sizes were asserted equal and the comparison above
            // found a difference.
            std::size_t first = 0;
            while (sink.data[first] == want[first]) ++first;
            ADD_FAILURE() << "frame " << i << " differs:" << report.str() << " first at byte " << first << " ours "
                          << int(sink.data[first]) << " ffmpeg " << int(want[first]);
            // Later frames may predict from this wrong one, so only the first difference of a
            // stream is reported.
            break;
        }
    }
    EXPECT_GE(alpha_streams, 50);
    EXPECT_GT(frames_checked, 1000);
}

TEST(Vp6Corpus, HostileBodiesGiveErrorsOrPictures) {
    int errors = 0, pictures = 0;
    for (int i = 0; i < 60; ++i) {
        vp6gen::StreamOptions o = vp6gen::corpus_options(i);
        // At most 6 x 6 macroblocks, or 96 x 96 pixels, keeps the sixty streams quick to generate
        // and decode.
        o.mb_w = static_cast<std::uint8_t>(std::min<int>(o.mb_w, 6));
        o.mb_h = static_cast<std::uint8_t>(std::min<int>(o.mb_h, 6));
        const auto frames = vp6gen::scramble(vp6gen::generate(o), static_cast<std::uint32_t>(i), o.alpha ? 11 : 8);
        pennon_video_software::decoder::vp6::Vp6Decoder decoder(o.alpha, static_cast<std::uint16_t>(16 * o.mb_w),
                                                                static_cast<std::uint16_t>(16 * o.mb_h));
        Sink sink;
        for (const auto& f : frames) {
            pennon_video::EncodedFrame ef{
                o.alpha ? pennon_video::VideoCodec::Vp6WithAlpha : pennon_video::VideoCodec::Vp6, f.data, 0};
            // The sink's call count shows the contract: a successful decode hands over exactly one
            // picture, a failed one none. The decoder is kept after an error, so later frames also
            // test how it carries on.
            const int before = sink.calls;
            if (decoder.decode_frame_dyn(ef, sink)) {
                ++pictures;
                EXPECT_EQ(sink.calls, before + 1);
                EXPECT_EQ(sink.width, 16u * o.mb_w);
            } else {
                ++errors;
                EXPECT_EQ(sink.calls, before);
            }
        }
    }
    // Both outcomes have to occur, or the scrambling would be testing only one path.
    EXPECT_GT(errors, 0);
    EXPECT_GT(pictures, 0);
}

}  // namespace

}  // namespace vp6_corpus_test
