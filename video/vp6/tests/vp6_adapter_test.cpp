// The VP6 adapter's rules and the software backend's flow for VP6 streams, on
// generated streams: cutting to the stream's size, pictures smaller than the
// stream, FLV's size adjustment, skip frames, preload, start-up, and one bitmap per stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "memory/memory_ceiling.hpp"
#include "memory/tests/memory_test_support.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/vp6gen/vp6_generator.hpp"
#include "video/software/backend.hpp"
#include "video/software/decoder/vp6.hpp"
#include "video/software/tests/recording_renderer.hpp"

namespace vp6_adapter_test {

namespace {

using pennon_video::EncodedFrame;
using pennon_video::FrameDependency;
using pennon_video::VideoCodec;
using pennon_video_software::decoder::vp6::Vp6Decoder;
using pennon_video_software::decoder::vp6::Vp6Error;

struct Sink final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override {
        ++calls;
        data.assign(p.data.begin(), p.data.end());
        width = p.width;
        height = p.height;
        format = p.format;
    }
    int calls = 0;
    std::vector<std::uint8_t> data;
    std::uint32_t width = 0, height = 0;
    pennon_render::BitmapFormat format = pennon_render::BitmapFormat::Rgb;
};

EncodedFrame frame_of(const std::vector<std::uint8_t>& data, bool alpha) {
    return EncodedFrame{alpha ? VideoCodec::Vp6WithAlpha : VideoCodec::Vp6, data, 0};
}

Vp6Error::Kind kind_of(const pennon_video::Error& e) { return static_cast<const Vp6Error&>(*e.decoder).kind(); }
vp6_core::DecoderError inner_of(const pennon_video::Error& e) {
    return static_cast<const Vp6Error&>(*e.decoder).inner();
}

vp6gen::StreamOptions options(std::uint8_t mb_w, std::uint8_t mb_h, bool alpha, int frames) {
    vp6gen::StreamOptions o;
    o.seed = 77u + mb_w * 3u + mb_h;
    o.mb_w = mb_w;
    o.mb_h = mb_h;
    o.alpha = alpha;
    o.frames = frames;
    o.key_interval = 3;
    return o;
}

TEST(Vp6Adapter, CutsCodedPicturesToTheStreamsSize) {
    for (bool alpha : {false, true}) {
        const auto frames = vp6gen::generate(options(7, 4, alpha, 4));
        Vp6Decoder d(alpha, 100, 50);
        Sink sink;
        for (const auto& f : frames) ASSERT_TRUE(d.decode_frame_dyn(frame_of(f.data, alpha), sink));
        EXPECT_EQ(sink.width, 100u);
        EXPECT_EQ(sink.height, 50u);
        EXPECT_EQ(sink.format, alpha ? pennon_render::BitmapFormat::Yuva420p : pennon_render::BitmapFormat::Yuv420p);
        EXPECT_EQ(sink.data.size(), 5000u + 1250 + 1250 + (alpha ? 5000 : 0));
        // The same frames at their coded size hold these as their top-left windows.
        Vp6Decoder full(alpha, 112, 64);
        Sink whole;
        for (const auto& f : frames) ASSERT_TRUE(full.decode_frame_dyn(frame_of(f.data, alpha), whole));
        for (std::size_t r = 0; r < 50; ++r)
            ASSERT_TRUE(std::equal(sink.data.begin() + static_cast<std::ptrdiff_t>(r * 100),
                                   sink.data.begin() + static_cast<std::ptrdiff_t>(r * 100 + 100),
                                   whole.data.begin() + static_cast<std::ptrdiff_t>(r * 112)));
        for (std::size_t r = 0; r < 25; ++r)
            ASSERT_TRUE(std::equal(sink.data.begin() + static_cast<std::ptrdiff_t>(5000 + r * 50),
                                   sink.data.begin() + static_cast<std::ptrdiff_t>(5000 + r * 50 + 50),
                                   whole.data.begin() + static_cast<std::ptrdiff_t>(112 * 64 + r * 56)));
    }
}

// Bounds only cut: when key frames change the coded size, each picture is
// its own coded size cut to the bounds, never padded out to them. Each frame
// is checked against a decoder whose bounds are that frame's coded size.
TEST(Vp6Adapter, BoundsCutEachCodedSizeAndNeverPad) {
    auto o = options(8, 4, false, 14);
    o.resize_every = 1;
    const auto frames = vp6gen::generate(o);
    Vp6Decoder bounded(false, 160, 56);
    Sink sink;
    Vp6Decoder large(false, 128, 64), small(false, 64, 48);
    Sink large_out, small_out;
    std::vector<int> widths;
    for (const auto& f : frames) {
        ASSERT_TRUE(bounded.decode_frame_dyn(frame_of(f.data, false), sink));
        ASSERT_TRUE(large.decode_frame_dyn(frame_of(f.data, false), large_out));
        ASSERT_TRUE(small.decode_frame_dyn(frame_of(f.data, false), small_out));
        const std::size_t w = 16u * f.mb_w, h = std::min<std::size_t>(16u * f.mb_h, 56);
        widths.push_back(int(w));
        ASSERT_TRUE(w == 128 || w == 64) << w << "x" << h;
        const auto& coded = w == 128 ? large_out.data : small_out.data;
        ASSERT_EQ(sink.width, w);
        ASSERT_EQ(sink.height, h);
        ASSERT_EQ(sink.data.size(), w * h + 2 * (w / 2) * (h / 2));
        for (std::size_t r = 0; r < h; ++r)
            for (std::size_t c = 0; c < w; ++c) ASSERT_EQ(sink.data[r * w + c], coded[r * w + c]) << w << ": " << r;
        const std::size_t coded_h = 16u * f.mb_h, u = w * h, cu = w * coded_h;
        for (std::size_t r = 0; r < h / 2; ++r)
            for (std::size_t c = 0; c < w / 2; ++c)
                ASSERT_EQ(sink.data[u + r * (w / 2) + c], coded[cu + r * (w / 2) + c]) << w << ": " << r;
    }
    // Both sizes came, the larger first and again after the smaller.
    ASSERT_EQ(widths.front(), 128);
    ASSERT_NE(std::find(widths.begin(), widths.end(), 64), widths.end());
    EXPECT_EQ(widths.back(), 128);
}

// The declared size is only the size the picture is shown at: a smaller
// coded picture comes out at its own size (the Video stretches it), with one
// warning per stream.
TEST(Vp6Adapter, PicturesSmallerThanTheStreamKeepTheirCodedSizeWithOneWarning) {
    pennon::testing::LogLines logs("pennon_video_software::decoder::vp6");
    const auto frames = vp6gen::generate(options(10, 7, false, 3));
    Vp6Decoder d(false, 320, 240);
    Sink sink;
    Vp6Decoder exact(false, 160, 112);
    Sink coded;
    for (const auto& f : frames) {
        ASSERT_TRUE(d.decode_frame_dyn(frame_of(f.data, false), sink));
        ASSERT_TRUE(exact.decode_frame_dyn(frame_of(f.data, false), coded));
        EXPECT_EQ(sink.width, 160u);
        EXPECT_EQ(sink.height, 112u);
        EXPECT_EQ(sink.data, coded.data);
    }
    EXPECT_EQ(logs.starting("A VP6 video frame is smaller than the bounds").size(), 1u);
}

// Without bounds (an FLV stream) the picture is the coded one less the tag's
// size adjustment: columns in its high nibble, rows in its low one.
TEST(Vp6Adapter, WithoutBoundsTheSizeAdjustmentCutsTheCodedPicture) {
    struct Case {
        std::uint8_t mb_w, mb_h, adjust;
        bool alpha;
    };
    const Case cases[] = {
        {7, 4, 0x00, false}, {7, 4, 0x6A, false}, {1, 1, 0xFF, false}, {5, 3, 0x31, true}, {2, 6, 0x0F, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mb_w) << "x" << int(c.mb_h) << " adjust " << int(c.adjust));
        const auto frames = vp6gen::generate(options(c.mb_w, c.mb_h, c.alpha, 4));
        const std::size_t cw = 16u * c.mb_w, ch = 16u * c.mb_h;
        const std::size_t w = cw - (c.adjust >> 4), h = ch - (c.adjust & 15);
        Vp6Decoder d(c.alpha, 0, 0);
        Vp6Decoder whole(c.alpha, 0, 0);
        Sink sink, full;
        for (const auto& f : frames) {
            auto frame = frame_of(f.data, c.alpha);
            ASSERT_TRUE(whole.decode_frame_dyn(frame, full));
            frame.size_adjust = c.adjust;
            ASSERT_TRUE(d.decode_frame_dyn(frame, sink));
            ASSERT_EQ(full.width, cw);
            ASSERT_EQ(full.height, ch);
            ASSERT_EQ(sink.width, w);
            ASSERT_EQ(sink.height, h);
            const std::size_t hw = (w + 1) / 2, hh = (h + 1) / 2;
            ASSERT_EQ(sink.data.size(), 2 * hw * hh + w * h * (c.alpha ? 2 : 1));
            // Each plane is the top-left window of the whole picture's plane.
            struct Plane {
                std::size_t at, full_at, cols, rows, full_cols;
            };
            const Plane planes[] = {{0, 0, w, h, cw},
                                    {w * h, cw * ch, hw, hh, cw / 2},
                                    {w * h + hw * hh, cw * ch + (cw / 2) * (ch / 2), hw, hh, cw / 2},
                                    {w * h + 2 * hw * hh, cw * ch * 3 / 2, w, h, cw}};
            for (const auto& p : planes) {
                if (&p == &planes[3] && !c.alpha) break;
                for (std::size_t r = 0; r < p.rows; ++r)
                    ASSERT_TRUE(
                        std::equal(sink.data.begin() + static_cast<std::ptrdiff_t>(p.at + r * p.cols),
                                   sink.data.begin() + static_cast<std::ptrdiff_t>(p.at + (r + 1) * p.cols),
                                   full.data.begin() + static_cast<std::ptrdiff_t>(p.full_at + r * p.full_cols)))
                        << "plane at " << p.at << " row " << r;
            }
        }
    }
}

// What a stream declares costs nothing: small pictures of a stream declaring
// 16,383 x 16,383 decode at their coded size under a 64 MiB ceiling, while a
// picture whose coded size is past the ceiling is refused, and a later
// smaller one still decodes.
TEST(Vp6Adapter, CostFollowsTheCodedPicturesNotTheDeclaredSize) {
    using namespace pennon_memory;
    memory_ceiling::set_limit(64 * test::MiB);
    memory_ceiling::set_used(8 * test::MiB);
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "alpha" : "plain");
        Vp6Decoder d(alpha, 16383, 16383);
        Sink sink;
        for (const auto& f : vp6gen::generate(options(3, 2, alpha, 6))) {
            auto r = d.decode_frame_dyn(frame_of(f.data, alpha), sink);
            ASSERT_TRUE(r) << r.error().display();
        }
        EXPECT_EQ(sink.width, 48u);
        EXPECT_EQ(sink.height, 32u);
        EXPECT_EQ(sink.data.size(), 48u * 32 * (alpha ? 2 : 1) + 2 * 24 * 16);
    }
    // 4,080 x 4,080 coded: its pictures and their copies are past 64 MiB.
    {
        test::Lines lines;
        auto big = options(255, 255, false, 1);
        big.quant_min = big.quant_max = 63;
        const auto huge = vp6gen::generate(big);
        Vp6Decoder d(false, 16383, 16383);
        Sink sink;
        EXPECT_FALSE(d.decode_frame_dyn(frame_of(huge[0].data, false), sink));
        EXPECT_EQ(sink.calls, 0);
        EXPECT_FALSE(lines.take().empty()) << "the refusal is logged";
        const auto small = vp6gen::generate(options(3, 2, false, 1));
        auto r = d.decode_frame_dyn(frame_of(small[0].data, false), sink);
        ASSERT_TRUE(r) << r.error().display();
        EXPECT_EQ(sink.width, 48u);
        EXPECT_EQ(sink.height, 32u);
    }
    test::reset_memory_state();
}

TEST(Vp6Adapter, SkipFramesRepeatTheLastPicture) {
    for (bool alpha : {false, true}) {
        const auto frames = vp6gen::generate(options(2, 2, alpha, 2));
        Vp6Decoder d(alpha, 32, 32);
        Sink sink;
        ASSERT_TRUE(d.decode_frame_dyn(frame_of(frames[0].data, alpha), sink));
        const auto first = sink.data;
        const std::vector<std::uint8_t> skip = alpha ? std::vector<std::uint8_t>{0, 0, 0} : std::vector<std::uint8_t>{};
        ASSERT_TRUE(d.decode_frame_dyn(frame_of(skip, alpha), sink));
        EXPECT_EQ(sink.calls, 2);
        EXPECT_EQ(sink.data, first);
        ASSERT_TRUE(d.decode_frame_dyn(frame_of(frames[1].data, alpha), sink));
        // A failed frame keeps the last good picture for the next skip.
        std::vector<std::uint8_t> broken = frames[1].data;
        broken.resize(alpha ? 6 : 3);
        EXPECT_FALSE(d.decode_frame_dyn(frame_of(broken, alpha), sink));
        const auto second = sink.data;
        ASSERT_TRUE(d.decode_frame_dyn(frame_of(skip, alpha), sink));
        EXPECT_EQ(sink.data, second);
    }
}

TEST(Vp6Adapter, StartUpAndSkipFramesBeforeAnyPicture) {
    // An empty first frame with alpha is too short to start from.
    Vp6Decoder a(true, 32, 32);
    Sink sink;
    auto r = a.decode_frame_dyn(frame_of({}, true), sink);
    ASSERT_FALSE(r);
    EXPECT_EQ(kind_of(r.error()), Vp6Error::Kind::DecoderError);
    EXPECT_EQ(inner_of(r.error()), vp6_core::DecoderError::ShortData);
    EXPECT_EQ(r.error().display().find("Decoder error: ShortData") != std::string::npos, true) << r.error().display();
    // It stays unstarted: a key frame after it starts and decodes.
    const auto frames = vp6gen::generate(options(2, 2, true, 2));
    EXPECT_TRUE(a.decode_frame_dyn(frame_of(frames[0].data, true), sink));

    // An inter frame first starts the stream but has nothing to predict from;
    // a skip frame then has no picture to repeat.
    const auto plain = vp6gen::generate(options(2, 2, false, 2));
    Vp6Decoder d(false, 32, 32);
    r = d.decode_frame_dyn(frame_of(plain[1].data, false), sink);
    ASSERT_FALSE(r);
    EXPECT_EQ(inner_of(r.error()), vp6_core::DecoderError::MissingReference);
    r = d.decode_frame_dyn(frame_of({}, false), sink);
    ASSERT_FALSE(r);
    EXPECT_EQ(kind_of(r.error()), Vp6Error::Kind::UnexpectedSkipFrame);
    EXPECT_EQ(r.error().decoder->text(), "Unexpected skip frame");
    EXPECT_TRUE(d.decode_frame_dyn(frame_of(plain[0].data, false), sink));
    EXPECT_TRUE(d.decode_frame_dyn(frame_of(plain[1].data, false), sink));
}

TEST(Vp6Adapter, PreloadReadsTheKeyFrameBit) {
    struct Case {
        bool alpha;
        std::vector<std::uint8_t> data;
        FrameDependency want;
    };
    const Case cases[] = {
        {false, {0x00, 0x12, 0x34}, FrameDependency::None},
        {false, {0x80, 0x00}, FrameDependency::Past},
        {false, {}, FrameDependency::Past},
        {true, {0x00, 0x00, 0x10, 0x80}, FrameDependency::Past},
        {true, {0x00, 0x00, 0x10, 0x00}, FrameDependency::None},
        {true, {0x00, 0x00}, FrameDependency::Past},
    };
    for (const auto& c : cases) {
        Vp6Decoder d(c.alpha, 16, 16);
        auto r = d.preload_frame(frame_of(c.data, c.alpha));
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, c.want);
    }
    // Generated key and inter frames preload as what they are.
    const auto frames = vp6gen::generate(options(2, 2, true, 4));
    Vp6Decoder d(true, 32, 32);
    for (const auto& f : frames)
        EXPECT_EQ(*d.preload_frame(frame_of(f.data, true)), f.key ? FrameDependency::None : FrameDependency::Past);
}

TEST(Vp6Adapter, InterlacedStreamsDecodeInStep) {
    // ffmpeg has no interlaced VP6, so these streams are checked against the
    // generator alone: every frame parses to its end, Huffman partitions
    // included, which a reader out of step with the writer rarely survives.
    int frames_decoded = 0;
    for (int i = 0; i < 24; ++i) {
        vp6gen::StreamOptions o = vp6gen::corpus_options(i);
        o.interlaced = true;
        o.mb_w = static_cast<std::uint8_t>(std::min<int>(o.mb_w, 5));
        o.mb_h = static_cast<std::uint8_t>(std::min<int>(o.mb_h, 5));
        Vp6Decoder d(o.alpha, static_cast<std::uint16_t>(16 * o.mb_w), static_cast<std::uint16_t>(16 * o.mb_h));
        Sink sink;
        for (const auto& f : vp6gen::generate(o)) {
            auto r = d.decode_frame_dyn(frame_of(f.data, o.alpha), sink);
            ASSERT_TRUE(r) << vp6gen::describe(o) << ": " << r.error().display();
            ++frames_decoded;
        }
    }
    EXPECT_GT(frames_decoded, 100);
}

// The stream's bitmap is updated in place while the shown size holds and
// registered anew when a key frame changes it.
TEST(Vp6Backend, OneBitmapPerShownSizeUpdatedInPlace) {
    pennon_video_software::SoftwareVideoBackend backend;
    video_test::RecordingRenderer renderer;
    vp6gen::StreamOptions o = options(6, 4, false, 12);
    o.resize_every = 1;  // key frames alternate between two coded sizes
    const auto frames = vp6gen::generate(o);
    ASSERT_NE(frames[0].mb_w, frames[3].mb_w);
    auto h = backend.register_video_stream(12, 90, 60, VideoCodec::Vp6, pennon_video::VideoDeblocking::None);
    ASSERT_TRUE(h);
    pennon_render::BitmapHandle current;
    int sizes = 0;
    std::uint32_t last_width = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto pre = backend.preload_video_stream_frame(*h, frame_of(frames[i].data, false));
        ASSERT_TRUE(pre);
        EXPECT_EQ(*pre, frames[i].key ? FrameDependency::None : FrameDependency::Past);
        auto r = backend.decode_video_stream_frame(*h, frame_of(frames[i].data, false), renderer);
        ASSERT_TRUE(r) << i << ": " << r.error().display();
        const std::uint32_t coded_w = 16u * frames[i].mb_w, coded_h = 16u * frames[i].mb_h;
        EXPECT_EQ(r->width, std::min(coded_w, 90u));
        EXPECT_EQ(r->height, std::min(coded_h, 60u));
        if (r->width != last_width) {
            ++sizes;
            last_width = r->width;
        } else {
            EXPECT_EQ(r->handle, current) << i;
        }
        current = r->handle;
    }
    EXPECT_GE(sizes, 3);
    EXPECT_EQ(renderer.registrations, sizes);
    EXPECT_EQ(renderer.updates, static_cast<int>(frames.size()) - sizes);
    EXPECT_EQ(renderer.last.width, last_width);
}

TEST(Vp6Backend, AlphaStreamsGiveYuvaBitmaps) {
    pennon_video_software::SoftwareVideoBackend backend;
    video_test::RecordingRenderer renderer;
    const auto frames = vp6gen::generate(options(3, 2, true, 5));
    auto h = backend.register_video_stream(5, 40, 30, VideoCodec::Vp6WithAlpha, pennon_video::VideoDeblocking::None);
    ASSERT_TRUE(h);
    for (const auto& f : frames) ASSERT_TRUE(backend.decode_video_stream_frame(*h, frame_of(f.data, true), renderer));
    EXPECT_EQ(renderer.registrations, 1);
    EXPECT_EQ(renderer.last.format, pennon_render::BitmapFormat::Yuva420p);
}

}  // namespace

}  // namespace vp6_adapter_test
