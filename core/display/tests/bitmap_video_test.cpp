// Bitmap and Video display objects: the bitmap's place in its BitmapData's
// list, timeline naming, and video seeks that decode forward from keyframes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/bitmap/pixel_ops.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/display/video_object.hpp"
#include "fixture.hpp"
#include "render/backend.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_display::bitmap_video_test {
namespace {

using namespace testing;
using pennon_bitmap::BitmapData;

// Exercises Bitmap and Video display objects, each test inside one Harness update. The bitmap
// tests check that an object is listed with one BitmapData at a time, and that a pixel write
// travels from that data to the object and its ancestors as an invalidated cache. The video tests
// build a SwfVideoSource, mostly let RecordingVideo play it, and compare the frame numbers that
// were decoded. Since a decoded picture's width encodes its frame number, video_decoded_size also
// tells which frame is on show.
std::string name_of(const DisplayObject& o) { return utf8(pennon_wstr::WString::from_wstr(o.base().name->as_wstr())); }

// The two BitmapData differ in size, so the record's fields show whose pixels the object has taken
// on: 3 wide from a, then 4 high from b.
TEST(BitmapObject, FollowsItsBitmapDataAndItsChanges) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        pennon_render::NullRenderer r({1, 1, 1.0});
        auto movie = make_movie(ctx.mc, 10, true);
        auto a = *BitmapData::try_new(3, 2, true, 0), b = *BitmapData::try_new(5, 4, true, 0);
        auto parent = make(ctx, Kind::MovieClip, movie);
        auto bitmap = new_bitmap_with_bitmap_data(ctx.mc, 7, a, true, movie);
        insert_at_index(ctx, parent, bitmap, 0);
        const auto& rec = *bitmap.as<BitmapRecord>();
        EXPECT_EQ(rec.width_px, 3u);
        EXPECT_EQ(rec.pixel_snapping, pennon_render::PixelSnapping::Auto);
        EXPECT_EQ(a->viewer_slots(), 1u);

        set_bitmap_data(ctx.mc, bitmap, b);
        // The old data must let go of the bitmap when it is replaced. A leftover entry would let
        // writes to a invalidate an object that no longer shows it.
        EXPECT_EQ(a->viewer_slots(), 0u);
        set_bitmap_data(ctx.mc, bitmap, b);
        EXPECT_EQ(b->viewer_slots(), 1u) << "shown again: still one entry";
        EXPECT_EQ(rec.height_px, 4u);
        EXPECT_TRUE(parent.base().has(flag::CACHE_INVALIDATED));

        // A write to the pixels shown invalidates the bitmap and its ancestors.
        bitmap.base_mut().set(flag::CACHE_INVALIDATED, false);
        // Both flags are cleared first because replacing the data has already set the parent's.
        // Otherwise the checks below could pass without the write doing anything.
        parent.base_mut().set(flag::CACHE_INVALIDATED, false);
        pennon_bitmap::set_pixel32(r, b, 0, 0, 0xFFFFFFFF);
        EXPECT_TRUE(bitmap.base().has(flag::CACHE_INVALIDATED));
        EXPECT_TRUE(parent.base().has(flag::CACHE_INVALIDATED));
        // Writes to the old pixels no longer reach it.
        bitmap.base_mut().set(flag::CACHE_INVALIDATED, false);
        pennon_bitmap::set_pixel32(r, a, 0, 0, 0xFFFFFFFF);
        EXPECT_FALSE(bitmap.base().has(flag::CACHE_INVALIDATED));
    });
}

// Naming depends on the movie and not on who created the object: both bitmaps of ActionScript 3
// movies get names, whether Timeline or Avm2 instantiated them, while the version 8 one stays
// unnamed. Each comes from its own make_movie call, yet the numbers run on from instance0 to
// instance1, so the counter is not kept per movie.
TEST(BitmapObject, TimelineBitmapsOfActionScript3MoviesAreNamed) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto data = *BitmapData::try_new(1, 1, true, 0);
        auto as3 = new_bitmap_with_bitmap_data(ctx.mc, 1, data, false, make_movie(ctx.mc, 10, true));
        auto next = new_bitmap_with_bitmap_data(ctx.mc, 1, data, false, make_movie(ctx.mc, 10, true));
        auto avm1 = new_bitmap_with_bitmap_data(ctx.mc, 1, data, false, make_movie(ctx.mc, 8, false));
        post_instantiation(ctx, as3, Instantiator::Timeline);
        post_instantiation(ctx, next, Instantiator::Avm2);
        post_instantiation(ctx, avm1, Instantiator::Timeline);
        EXPECT_EQ(name_of(as3), "instance0");
        EXPECT_EQ(name_of(next), "instance1");
        EXPECT_FALSE(avm1.base().name);
        EXPECT_FALSE(avm2_object(avm1));
        EXPECT_EQ(bitmap_data_of(as3), data) << "the library's pixels stay until the class says otherwise";
    });
    EXPECT_STREQ(bitmap_class_name(BitmapClassKind::BitmapData), "BitmapData");
}

// Decodes by recording frame numbers; pictures say which frame they are.
class RecordingVideo final : public pennon_video::VideoBackend {
public:
    // Builds each handle from the running count, so streams registered with one backend get
    // different handles.
    pennon_video::Result<pennon_video::VideoStreamHandle> register_video_stream(
        std::uint32_t, std::uint16_t, std::uint16_t, pennon_video::VideoCodec, pennon_video::VideoDeblocking) override {
        ++registered;
        return pennon_video::VideoStreamHandle{registered, 1};
    }
    pennon_video::Result<void> configure_video_stream_decoder(pennon_video::VideoStreamHandle,
                                                              std::span<const std::uint8_t>) override {
        return {};
    }
    // Reports a frame as independent only when its number is in keyframes, whatever its bytes
    // hold. A test can thus choose where a seek may start without any real video data.
    pennon_video::Result<pennon_video::FrameDependency> preload_video_stream_frame(
        pennon_video::VideoStreamHandle, const pennon_video::EncodedFrame& f) override {
        return keyframes.contains(f.frame_id) ? pennon_video::FrameDependency::None
                                              : pennon_video::FrameDependency::Past;
    }
    // Puts the frame number into the picture's width, so frame 4 comes back 104 wide and 50 high.
    pennon_video::Result<pennon_render::BitmapInfo> decode_video_stream_frame(pennon_video::VideoStreamHandle,
                                                                              const pennon_video::EncodedFrame& f,
                                                                              pennon_render::RenderBackend&) override {
        decoded.push_back(f.frame_id);
        return pennon_render::BitmapInfo{nullptr, 100 + f.frame_id, 50};
    }
    std::uint32_t registered = 0;
    std::set<std::uint32_t> keyframes{0};
    // Kept in call order. Tests clear it between seeks to look at one seek at a time.
    std::vector<std::uint32_t> decoded;
};

// A frame that is not omitted gets the empty byte range {0, 0}, which is enough because
// RecordingVideo looks at frame numbers alone. An omitted frame has no entry but still counts in
// num_frames: stream_of(6, {0, 3}) has six frames and entries for 1, 2, 4 and 5.
std::shared_ptr<SwfVideoSource> stream_of(std::uint16_t frames, std::set<std::uint32_t> omitted = {}) {
    auto s = std::make_shared<SwfVideoSource>();
    s->definition.num_frames = frames;
    s->definition.width = 32;
    s->definition.height = 24;
    s->definition.codec = swf::types::VideoCodec::H263;
    for (std::uint32_t i = 0; i < frames; ++i)
        if (!omitted.contains(i)) s->frames[i] = {0, 0};
    return s;
}

TEST(VideoObject, SeeksDecodeForwardFromTheRightKeyframe) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        RecordingVideo backend;
        backend.keyframes = {0, 5};
        pennon_render::NullRenderer r({1, 1, 1.0});
        const VideoDecoding with{backend, r};
        auto video = make_swf_video(ctx.mc, make_movie(ctx.mc, 8, false), stream_of(10));
        instantiate_video_stream(video, with);
        EXPECT_EQ(backend.decoded, (std::vector<std::uint32_t>{0}));
        // Frame 23 of 10 wraps to 3, a seek to the current frame decodes nothing, and 6 -> 7 needs
        // the one new frame. 3 -> 7 starts at keyframe 5 and leaves out 4, since 5 does not depend
        // on it. Going back from 8 to 7 cannot undo a decode, so it starts over at 5.
        struct Step {
            std::uint32_t from, to;
            std::vector<std::uint32_t> decodes;
        } steps[] = {
            {0, 23, {1, 2, 3}}, {3, 3, {}}, {3, 7, {5, 6, 7}}, {6, 7, {7}}, {8, 7, {5, 6, 7}}, {7, 0, {0}},
        };
        for (const auto& s : steps) {
            seek_video(video, with, s.from);
            // Reaching the starting frame may decode too, and those frames must not count towards
            // the step.
            backend.decoded.clear();
            seek_video(video, with, s.to);
            EXPECT_EQ(backend.decoded, s.decodes) << s.from << " -> " << s.to;
        }
        EXPECT_EQ(video_decoded_size(video), (std::pair<std::uint32_t, std::uint32_t>{100, 50}));
    });
}

// A seek made before there is a stream returns false and decodes nothing, but its target is
// remembered. Instantiation then goes to frame 4, decoding forward from keyframe 0.
TEST(VideoObject, SeekBeforeInstantiationIsShownAfter) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        RecordingVideo backend;
        pennon_render::NullRenderer r({1, 1, 1.0});
        auto video = make_swf_video(ctx.mc, make_movie(ctx.mc, 8, false), stream_of(10));
        EXPECT_FALSE(seek_video(video, {backend, r}, 4));
        EXPECT_TRUE(backend.decoded.empty());
        EXPECT_FALSE(video_decoded_size(video));
        instantiate_video_stream(video, {backend, r});
        EXPECT_EQ(backend.decoded, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(video_decoded_size(video)->first, 104u);
        // Again: a warning, and frame 0.
        backend.decoded.clear();
        // The remembered target is used once, so this call does not go back to 4.
        instantiate_video_stream(video, {backend, r});
        EXPECT_EQ(backend.decoded, (std::vector<std::uint32_t>{0}));
    });
}

TEST(VideoObject, OmittedFramesRepeatThePicture) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        RecordingVideo backend;
        pennon_render::NullRenderer r({1, 1, 1.0});
        auto video = make_swf_video(ctx.mc, make_movie(ctx.mc, 8, false), stream_of(6, {0, 3}));
        // Has to exist before the stream is instantiated, so that it catches the message from the
        // failed seek to frame 0.
        pennon::testing::LogLines log("pennon_display::video");
        instantiate_video_stream(video, {backend, r});
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("Got error when seeking to video frame 0: "), std::string::npos);
        EXPECT_FALSE(video_decoded_size(video)) << "nothing shown yet";
        // The sole keyframe, 0, is omitted, so decoding starts at 1, the first frame with an
        // entry. Frame 3 is passed over, and 4 is decoded right after 2.
        seek_video(video, {backend, r}, 4);
        EXPECT_EQ(backend.decoded, (std::vector<std::uint32_t>{1, 2, 4}));
        EXPECT_EQ(video.as<VideoRecord>()->decoded->frame, 4u);
        EXPECT_EQ(video_decoded_size(video)->first, 104u);
    });
}

TEST(VideoObject, InstancesShareTheirTemplatesFrames) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        RecordingVideo backend;
        pennon_render::NullRenderer r({1, 1, 1.0});
        // The source has no frames yet but already has its 32 by 24 size, which the instance takes
        // over when it is made.
        auto source = stream_of(0);
        auto tmpl = make_swf_video(ctx.mc, make_movie(ctx.mc, 8, false), source);
        auto instance = instantiate_swf_video(ctx.mc, tmpl);
        EXPECT_EQ(instance.as<VideoRecord>()->width_px, 32u);
        // Frames preloaded after the instance was made still reach it.
        source->definition.num_frames = 3;
        for (std::uint32_t i = 0; i < 3; ++i) source->frames[i] = {0, 0};
        instantiate_video_stream(instance, {backend, r});
        seek_video(instance, {backend, r}, 2);
        // Instantiation decodes frame 0 and the seek adds 1 and 2. The list is not cleared in
        // between, so it shows both.
        EXPECT_EQ(backend.decoded, (std::vector<std::uint32_t>{0, 1, 2}));
        EXPECT_FALSE(tmpl.as<VideoRecord>()->stream) << "the template keeps no stream";
    });
}

// Preloading stores where a tag's data lies, as start and end offsets into the movie's bytes. Data
// from outside those bytes has no such offsets and is stored as the empty range {0, 0}.
TEST(VideoObject, PreloadRecordsRangesWithinTheMovie) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        std::vector<std::uint8_t> bytes(40, 1);
        auto movie =
            SwfMovie::make(ctx.mc, pennon_common::tag_utils::SwfMovieData::fake_with_compressed_data(8, {}, bytes));
        // The source declares zero frames, yet frames 2 and 3 are recorded below, so preloading
        // does not hold frame numbers against num_frames.
        auto source = stream_of(0);
        auto video = make_swf_video(ctx.mc, movie, source);
        const auto data = movie->bytes();
        // The furthest range taken below ends at offset 4 + 6 = 10.
        ASSERT_GE(data.size(), 10u);
        pennon::testing::LogLines log("pennon_display::video");
        preload_swf_frame(video, {1, 2, data.subspan(4, 6)});
        // Offset 2 with length 3 gives {2, 5}. It replaces the {4, 10} of the call above and
        // causes the duplicate warning.
        preload_swf_frame(video, {1, 2, data.subspan(2, 3)});
        const std::uint8_t elsewhere[4] = {};
        preload_swf_frame(video, {1, 3, std::span<const std::uint8_t>(elsewhere, 4)});
        EXPECT_EQ(source->frames.at(2), (std::pair<std::size_t, std::size_t>{2, 5})) << "the later tag wins";
        EXPECT_EQ(source->frames.at(3), (std::pair<std::size_t, std::size_t>{0, 0}));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("Duplicate frame 2"), std::string::npos);
    });
}

}  // namespace
}  // namespace pennon_display::bitmap_video_test
