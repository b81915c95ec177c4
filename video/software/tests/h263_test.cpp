// Sorenson H.263: streams encoded by ffmpeg at fixed and custom sizes, several
// quantisers and GOP lengths, decoded beside ffmpeg's own decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "video/h263/deblock.hpp"
#include "video/h263/decoder.hpp"
#include "video/h263/picture.hpp"
#include "video/software/decoder/h263.hpp"
#include "video/software/tests/capture_sink.hpp"
#include "video/software/tests/flv_frames.hpp"

namespace h263_test {

namespace {

using pennon_video::EncodedFrame;
using pennon_video::FrameDependency;
using pennon_video_software::decoder::h263::H263Decoder;

using video_test::Capture;

// A fixture's base name and the picture size its decode must have; the tests add the file
// extensions.
struct Stream {
    const char* name;
    std::uint32_t width, height;
};

// The minimums start at 1e9, the value psnr gives for equal planes, so the first real measurement
// replaces them. A result with no frames still holds 1e9 and looks perfect, which is why callers
// check the frame count too.
struct Psnr {
    double all = 1e9;        // lowest of any plane of any frame
    double keyframes = 1e9;  // lowest over keyframes only
    int frames = 0;
};

// Decodes a fixture beside ffmpeg's decode of it. ffmpeg does not filter, so
// neither does the decoder here.
Psnr compare(const Stream& s) {
    std::string base = std::string(VIDEO_FIXTURES) + "/" + s.name;
    auto tags = video_test::video_tags(video_test::read_file(base + ".flv"));
    auto reference = video_test::read_file(base + ".yuv");
    const std::size_t luma = std::size_t{s.width} * s.height;
    // Chroma sides round up, so an odd side keeps its last column or row. For 50 x 38 the luma is
    // 1900 bytes, each chroma plane 25 x 19 = 475, and the frame 2850.
    const std::size_t chroma = ((s.width + 1) / 2) * std::size_t{(s.height + 1) / 2};
    const std::size_t frame_size = luma + 2 * chroma;
    EXPECT_EQ(reference.size(), tags.size() * frame_size) << s.name;
    // One decoder serves the whole stream, because inter pictures predict from what it decoded
    // before.
    H263Decoder d(pennon_video::VideoDeblocking::None);
    Capture sink;
    Psnr out;
    // The second condition keeps reads inside the reference file when its length does not match
    // the tag count; the mismatch itself is reported above.
    for (std::size_t i = 0; i < tags.size() && (i + 1) * frame_size <= reference.size(); ++i) {
        auto r = d.decode_frame_dyn(EncodedFrame{pennon_video::VideoCodec::H263, tags[i].payload, 0}, sink);
        if (!r) {
            ADD_FAILURE() << s.name << " frame " << i << ": " << r.error().display() << " "
                          << r.error().decoder->debug();
            return {};
        }
        EXPECT_EQ(sink.width, s.width);
        EXPECT_EQ(sink.height, s.height);
        // The size must be right before psnr runs, since psnr reads as many bytes as it is told
        // from both pointers.
        if (sink.data.size() != frame_size) {
            ADD_FAILURE() << s.name << " frame size " << sink.data.size();
            return {};
        }
        const std::uint8_t* ref = reference.data() + i * frame_size;
        // Planes are measured apart and the worst one counts, so an error in a small chroma plane
        // is not averaged away by the luma.
        double p = std::min({video_test::psnr(sink.data.data(), ref, luma),
                             video_test::psnr(sink.data.data() + luma, ref + luma, chroma),
                             video_test::psnr(sink.data.data() + luma + chroma, ref + luma + chroma, chroma)});
        out.all = std::min(out.all, p);
        if (tags[i].frame_type == 1) out.keyframes = std::min(out.keyframes, p);
        ++out.frames;
    }
    return out;
}

const Stream kStreams[] = {
    {"flv_sqcif", 128, 96}, {"flv_qcif", 176, 144}, {"flv_cif", 352, 288},
    {"flv_320", 320, 240},  {"flv_160", 160, 120},  {"flv_64", 64, 48},
    {"flv_400", 400, 300},  {"flv_odd", 50, 38},    {"flv_disposable", 176, 144},
};

// Every stream matches ffmpeg within the inverse DCT's rounding, sides that end
// inside a macroblock too.
TEST(SorensonH263, PlanesMatchFfmpegsDecode) {
    for (const auto& s : kStreams) {
        Psnr p = compare(s);
        // 50 dB allows a mean squared error of about 0.65. A plane that is off by one everywhere
        // reaches only 48.13 dB and fails.
        EXPECT_GE(p.keyframes, 50.0) << s.name;
        EXPECT_GE(p.all, 50.0) << s.name;
        // Also catches an early return from compare, whose PSNR fields would pass the two checks
        // above.
        EXPECT_EQ(p.frames, 30) << s.name;
        std::printf("%-15s %3d frames, lowest plane PSNR %.2f dB (keyframes %.2f dB)\n", s.name, p.frames, p.all,
                    p.keyframes);
    }
}

// Sides that end inside a macroblock: later pictures predict from the whole
// decoded macroblocks past the edge, extended beyond them, as the encoder did.
// Over 300 inter pictures of a scrolling source no picture drifts from
// ffmpeg's decode with the float inverse DCT, which differs from this one
// only in rounding.
TEST(SorensonH263, PartialMacroblocksDoNotDrift) {
    // 97 x 61 ends one column into its seventh macroblock and 13 rows into its fourth; 322 x 242
    // ends two samples into a macroblock both ways. 160 x 120 is whole across and ends halfway
    // down one.
    for (const auto& s : {Stream{"drift_97", 97, 61}, Stream{"drift_322", 322, 242}, Stream{"drift_160", 160, 120}}) {
        std::string base = std::string(VIDEO_FIXTURES) + "/" + s.name;
        auto tags = video_test::video_tags(video_test::read_file(base + ".flv"));
        auto reference = video_test::read_file(base + ".faani.yuv");
        const std::size_t frame_size =
            pennon_video::BitmapView::expected_length(s.width, s.height, pennon_render::BitmapFormat::Yuv420p);
        // One keyframe and 300 inter pictures, as the count after the loop confirms. With a single
        // keyframe nothing resets an error that builds up.
        ASSERT_EQ(tags.size(), 301u) << s.name;
        ASSERT_EQ(reference.size(), tags.size() * frame_size) << s.name;
        H263Decoder d(pennon_video::VideoDeblocking::None);
        Capture sink;
        int worst = 0, inter = 0;
        double sum = 0;
        std::size_t samples = 0;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            auto r = d.decode_frame_dyn(EncodedFrame{pennon_video::VideoCodec::H263, tags[i].payload, 0}, sink);
            ASSERT_TRUE(r) << s.name << " frame " << i;
            ASSERT_EQ(sink.data.size(), frame_size);
            const std::uint8_t* ref = reference.data() + i * frame_size;
            int frame_worst = 0;
            for (std::size_t k = 0; k < frame_size; ++k) {
                const int diff = std::abs(int(sink.data[k]) - int(ref[k]));
                frame_worst = std::max(frame_worst, diff);
                // Squares add up over the whole stream for the one PSNR figure printed at the end;
                // the pass or fail decision rests on the per-frame limit.
                sum += double(diff) * diff;
            }
            samples += frame_size;
            // The limit is the same for the last picture as for the first, so an error that grows
            // from picture to picture ends up beyond it.
            EXPECT_LE(frame_worst, 2) << s.name << " frame " << i;
            worst = std::max(worst, frame_worst);
            if (tags[i].frame_type != 1) ++inter;
        }
        EXPECT_EQ(inter, 300) << s.name;
        const double psnr = sum == 0 ? 1e9 : 10.0 * std::log10(255.0 * 255.0 * double(samples) / sum);
        std::printf("%-10s %ux%u: %d inter pictures, largest difference %d, PSNR %.2f dB against ffmpeg (float IDCT)\n",
                    s.name, s.width, s.height, inter, worst, psnr);
    }
}

// ffmpeg's encoder sets every picture's deblocking flag.
TEST(SorensonH263, DeblockingFollowsTheStreamsSetting) {
    // A new decoder per call keeps the runs independent, and a new sink per frame leaves an empty
    // picture in the list if a decode fails.
    auto decode_all = [](const char* name, pennon_video::VideoDeblocking mode) {
        auto tags = video_test::video_tags(video_test::read_file(std::string(VIDEO_FIXTURES) + "/" + name + ".flv"));
        H263Decoder d(mode);
        std::vector<std::vector<std::uint8_t>> frames;
        for (const auto& t : tags) {
            Capture sink;
            EXPECT_TRUE(d.decode_frame_dyn(EncodedFrame{pennon_video::VideoCodec::H263, t.payload, 0}, sink));
            frames.push_back(sink.data);
        }
        return frames;
    };
    using VD = pennon_video::VideoDeblocking;
    auto plain = decode_all("flv_qcif", VD::None);
    auto by_flag = decode_all("flv_qcif", VD::UseVideoPacketValue);
    ASSERT_EQ(plain.size(), 30u);
    // With the flag set, following the stream equals Level1, while Level2 and Level4 give the
    // unfiltered pictures. The last check needs flv_no_deblock to decode to the same pictures as
    // the unfiltered flv_qcif.
    EXPECT_TRUE(by_flag == decode_all("flv_qcif", VD::Level1));
    EXPECT_TRUE(plain == decode_all("flv_qcif", VD::Level2));
    EXPECT_TRUE(plain == decode_all("flv_qcif", VD::Level4));
    EXPECT_TRUE(plain == decode_all("flv_no_deblock", VD::UseVideoPacketValue));
    // The filter changes only the output: each frame is the filtered plain frame.
    auto tags = video_test::video_tags(video_test::read_file(std::string(VIDEO_FIXTURES) + "/flv_qcif.flv"));
    const std::size_t luma = 176 * 144, chroma = 88 * 72;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The header is parsed again here, apart from the decoder, to learn the quantiser that
        // sets this picture's filter strength.
        h263_decoder::parser::H263Reader reader(tags[i].payload);
        auto header =
            h263_decoder::parser::decode_picture(reader, h263_decoder::types::decoder_modes::SORENSON_SPARK, nullptr);
        ASSERT_TRUE(header && *header);
        auto strength = h263_decoder::decoder::deblocking_strength((*header)->quantizer);
        // Without this check, a filter that changed nothing would satisfy the comparisons below.
        ASSERT_TRUE(plain[i] != by_flag[i]) << i;
        // The filter runs on one plane at a time with the plane's width as row length: 176 for
        // luma, 88 for chroma. Equality in later frames also shows that filtered pictures are not
        // used as references.
        EXPECT_TRUE(std::vector<std::uint8_t>(by_flag[i].begin(), by_flag[i].begin() + luma) ==
                    h263_deblock::deblock(std::span(plain[i]).first(luma), 176, strength))
            << i;
        EXPECT_TRUE(std::vector<std::uint8_t>(by_flag[i].begin() + luma, by_flag[i].begin() + luma + chroma) ==
                    h263_deblock::deblock(std::span(plain[i]).subspan(luma, chroma), 88, strength))
            << i;
    }
}

// No picture is decoded here: the dependency has to come from the payload alone, and is checked
// against the frame type in the FLV tag.
TEST(SorensonH263, PreloadTellsKeyframes) {
    std::string base = std::string(VIDEO_FIXTURES) + "/flv_sqcif";
    auto tags = video_test::video_tags(video_test::read_file(base + ".flv"));
    ASSERT_GT(tags.size(), 13u);
    H263Decoder d(pennon_video::VideoDeblocking::UseVideoPacketValue);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto dep = d.preload_frame(EncodedFrame{pennon_video::VideoCodec::H263, tags[i].payload, 0});
        ASSERT_TRUE(dep);
        // FLV frame type 1 is a keyframe.
        EXPECT_EQ(*dep == FrameDependency::None, tags[i].frame_type == 1) << i;
    }
}

}  // namespace

}  // namespace h263_test
