// The software video backend's flow: streams by codec, one bitmap per stream
// registered once and updated in place, registered anew when the renderer asks
// or the picture's geometry changes.
#include <gtest/gtest.h>

#include <string>

#include "video/software/backend.hpp"
#include "video/software/tests/flv_frames.hpp"
#include "video/software/tests/recording_renderer.hpp"

namespace backend_test {

namespace {

using pennon_video::EncodedFrame;
using pennon_video::ErrorKind;
using pennon_video::VideoCodec;
using pennon_video::VideoDeblocking;
using pennon_video_software::SoftwareVideoBackend;

// Takes the bare fixture name: "flv_64" reads flv_64.flv from the fixture directory.
std::vector<video_test::VideoTag> tags_of(const char* name) {
    return video_test::video_tags(video_test::read_file(std::string(VIDEO_FIXTURES) + "/" + name + ".flv"));
}

// A codec the backend can't decode has to fail at registration, before any frame arrives, with an
// error that ends in the codec's name.
TEST(SoftwareVideoBackend, RegistrationByCodec) {
    SoftwareVideoBackend backend;
    for (auto codec : {VideoCodec::H263, VideoCodec::ScreenVideo})
        EXPECT_TRUE(backend.register_video_stream(10, 64, 48, codec, VideoDeblocking::UseVideoPacketValue));
    for (auto [codec, name] : {std::pair{VideoCodec::ScreenVideoV2, "ScreenVideoV2"},
                               {VideoCodec::H264, "H264"},
                               {VideoCodec::None, "None"}}) {
        auto r = backend.register_video_stream(10, 64, 48, codec, VideoDeblocking::UseVideoPacketValue);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), std::string("Unsupported video codec type: ") + name);
    }
}

// A handle is an index and a version, and being off by one in either must miss the stream.
// Decoding and preloading then report an error, while configuring the decoder still succeeds.
TEST(SoftwareVideoBackend, StaleAndUnknownHandlesNameNoStream) {
    SoftwareVideoBackend backend;
    video_test::RecordingRenderer renderer;
    auto h = backend.register_video_stream(1, 64, 48, VideoCodec::ScreenVideo, VideoDeblocking::None);
    ASSERT_TRUE(h);
    // The high nibble of 0x13 is 1, a Screen Video keyframe, which would preload without error;
    // the preload error below therefore comes from the handle.
    std::uint8_t byte = 0x13;
    EncodedFrame frame{VideoCodec::ScreenVideo, std::span(&byte, 1), 0};
    for (auto bad : {pennon_video::VideoStreamHandle{h->index + 1, h->version},
                     pennon_video::VideoStreamHandle{h->index, h->version + 1}}) {
        EXPECT_EQ(backend.decode_video_stream_frame(bad, frame, renderer).error().display(),
                  "Video stream is not registered");
        EXPECT_EQ(backend.preload_video_stream_frame(bad, frame).error().kind, ErrorKind::VideoStreamIsNotRegistered);
        EXPECT_TRUE(backend.configure_video_stream_decoder(bad, {}));
    }
}

// Five frames of one size have to share a bitmap: the first registers it and the next four update
// it, hence 1 registration and 4 updates.
TEST(SoftwareVideoBackend, OneBitmapPerStreamUpdatedInPlace) {
    SoftwareVideoBackend backend;
    video_test::RecordingRenderer renderer;
    auto tags = tags_of("flv_qcif");
    auto h = backend.register_video_stream(30, 176, 144, VideoCodec::H263, VideoDeblocking::None);
    ASSERT_TRUE(h);
    pennon_render::BitmapHandle first;
    for (std::size_t i = 0; i < 5; ++i) {
        auto info = backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H263, tags[i].payload, 0}, renderer);
        ASSERT_TRUE(info) << info.error().display();
        EXPECT_EQ(info->width, 176u);
        EXPECT_EQ(info->height, 144u);
        // The first frame's handle is the one the later frames are compared with.
        if (i == 0) first = info->handle;
        EXPECT_EQ(info->handle, first);
    }
    EXPECT_EQ(renderer.registrations, 1);
    EXPECT_EQ(renderer.updates, 4);
    EXPECT_EQ(renderer.last.format, pennon_render::BitmapFormat::Yuv420p);
    // An update covers the whole picture, not just the part that changed.
    EXPECT_EQ(renderer.last_region, pennon_render::PixelRegion::for_whole_size(176, 144));

    // The renderer lost the texture: the next frame registers a new bitmap.
    renderer.handles.back()->remake = true;
    auto info = backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H263, tags[5].payload, 0}, renderer);
    ASSERT_TRUE(info);
    EXPECT_NE(info->handle, first);
    EXPECT_EQ(renderer.registrations, 2);
}

// The stream is registered as 64x48, yet its second picture is 128 wide. The declared size must
// not cut it, and the bitmap of the first picture can't be updated with it, so 2 registrations and
// no updates are expected.
TEST(SoftwareVideoBackend, APictureOfAnotherSizeGetsABitmapOfItsOwn) {
    SoftwareVideoBackend backend;
    video_test::RecordingRenderer renderer;
    auto h = backend.register_video_stream(30, 64, 48, VideoCodec::H263, VideoDeblocking::None);
    auto small = tags_of("flv_64");
    auto large = tags_of("flv_sqcif");
    auto a = backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H263, small[0].payload, 0}, renderer);
    auto b = backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H263, large[0].payload, 0}, renderer);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->handle, b->handle);
    EXPECT_EQ(renderer.registrations, 2);
    EXPECT_EQ(renderer.updates, 0);
    EXPECT_EQ(b->width, 128u);
    EXPECT_EQ(renderer.last.width, 128u);
}

// A renderer failure has to surface with the renderer's own error inside and must not end the
// stream: the next frame still decodes and gets its bitmap.
TEST(SoftwareVideoBackend, RendererFailuresKeepTheLastBitmap) {
    SoftwareVideoBackend backend;
    video_test::RecordingRenderer renderer;
    auto tags = tags_of("flv_qcif");
    auto h = backend.register_video_stream(30, 176, 144, VideoCodec::H263, VideoDeblocking::None);
    renderer.fail_next = true;
    auto r = backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H263, tags[0].payload, 0}, renderer);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "Couldn't create bitmap for video frame");
    EXPECT_EQ(r.error().bitmap_error.kind, pennon_render::ErrorKind::TooLarge);
    // Frame 1 builds on frame 0, so the decoder must have kept frame 0 even though no bitmap could
    // be made for it.
    EXPECT_TRUE(backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H263, tags[1].payload, 0}, renderer));
    // Counts the second frame's registration; the failed attempt isn't included.
    EXPECT_EQ(renderer.registrations, 1);
}

TEST(SoftwareVideoBackend, PreloadAndSeekingFromKeyframes) {
    // A player seeking to frame n decodes from the keyframe at or before n.
    SoftwareVideoBackend backend;
    video_test::RecordingRenderer renderer;
    auto tags = tags_of("flv_qcif");
    auto h = backend.register_video_stream(30, 176, 144, VideoCodec::H263, VideoDeblocking::None);
    // The whole stream is preloaded before anything is decoded, on the same handle that decodes
    // later, so preloading must not disturb the decoder.
    std::vector<bool> keyframe;
    for (const auto& t : tags) {
        auto dep = backend.preload_video_stream_frame(*h, EncodedFrame{VideoCodec::H263, t.payload, 0});
        ASSERT_TRUE(dep);
        // A frame that depends on nothing earlier is a place to start decoding from.
        keyframe.push_back(*dep == pennon_video::FrameDependency::None);
    }
    ASSERT_TRUE(keyframe[0]);
    ASSERT_TRUE(keyframe[12]);  // GOP of 12
    // Decoding 12..15 after a jump from frame 3 gives the same pictures as decoding 0..15 in order.
    SoftwareVideoBackend straight;
    // A separate backend and renderer, so the reference run shares no state with the one that
    // jumps.
    auto hs = straight.register_video_stream(30, 176, 144, VideoCodec::H263, VideoDeblocking::None);
    video_test::RecordingRenderer r2;
    for (std::size_t i = 0; i <= 15; ++i)
        ASSERT_TRUE(straight.decode_video_stream_frame(*hs, EncodedFrame{VideoCodec::H263, tags[i].payload, 0}, r2));
    // Leaves the decoder with frame 3 as its reference, which keyframe 12 then has to replace
    // completely.
    for (std::size_t i = 0; i <= 3; ++i)
        ASSERT_TRUE(
            backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H263, tags[i].payload, 0}, renderer));
    for (std::size_t i = 12; i <= 15; ++i)
        ASSERT_TRUE(
            backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H263, tags[i].payload, 0}, renderer));
    // Compares the picture of frame 15 alone. Frames 13 to 15 build on 12, so traces of frame 3 in
    // the reference would carry through to it.
    EXPECT_TRUE(renderer.last.data == r2.last.data);
}

// Decoders that answer wrongly: no picture, or two.
class CountingDecoder final : public pennon_video::VideoDecoder {
public:
    explicit CountingDecoder(int pictures) : pictures_(pictures) {}
    pennon_video::Result<pennon_video::FrameDependency> preload_frame(const EncodedFrame&) override {
        return pennon_video::FrameDependency::None;
    }
    pennon_video::Result<void> decode_frame_dyn(const EncodedFrame&, pennon_video::PictureSink& sink) override {
        // Lives on the stack, so the view is valid only during take(); a receiver must use or copy
        // the pixels there.
        std::uint8_t px[3] = {1, 2, 3};
        for (int i = 0; i < pictures_; ++i)
            sink.take(pennon_video::BitmapView{px, 1, 1, pennon_render::BitmapFormat::Rgb});
        // Reports success whatever the number of pictures, so the caller has to notice a wrong
        // count by itself.
        return {};
    }

private:
    int pictures_;
};

class CountingConversion final : public pennon_video::PictureConversion {
public:
    pennon_video::Result<pennon_render::BitmapInfo> convert(const pennon_video::BitmapView& p) override {
        ++calls;
        // The test looks at the call count and the error text, so a null bitmap handle will do.
        return pennon_render::BitmapInfo{nullptr, p.width, p.height};
    }
    int calls = 0;
};

// With no picture there is nothing to convert. With two, the first is converted and the second
// only turns the result into an error, so the conversion runs once there too.
TEST(VideoDecodeFrame, OnePictureExactly) {
    for (auto [pictures, expected] : {std::pair{0, "Video decoder didn't produce an output frame"},
                                      {2, "Video decoder produced multiple output frames"},
                                      {1, ""}}) {
        CountingDecoder d(pictures);
        CountingConversion c;
        auto r = pennon_video::decode_frame(d, EncodedFrame{}, c);
        // Success is mapped to an empty string, so one comparison covers the good case and both
        // errors.
        EXPECT_EQ(r ? std::string() : r.error().display(), expected) << pictures;
        EXPECT_EQ(c.calls, pictures == 0 ? 0 : 1);
    }
}

// The null backend takes codecs the software one refuses, H264 and None, and gives each stream its
// own handle. Preloading doesn't check the handle, so even a made-up one gets None, and decoding
// fails for a valid one.
TEST(NullVideoBackend, HandsOutHandlesAndDecodesNothing) {
    pennon_video::NullVideoBackend backend;
    video_test::RecordingRenderer renderer;
    auto a = backend.register_video_stream(1, 1, 1, VideoCodec::H264, VideoDeblocking::None);
    auto b = backend.register_video_stream(1, 1, 1, VideoCodec::None, VideoDeblocking::None);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(*backend.preload_video_stream_frame(pennon_video::VideoStreamHandle{99, 9}, EncodedFrame{}),
              pennon_video::FrameDependency::None);
    EXPECT_EQ(backend.decode_video_stream_frame(*a, EncodedFrame{}, renderer).error().display(),
              "Video decoding isn't supported");
}

}  // namespace

}  // namespace backend_test
