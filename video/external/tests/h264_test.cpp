// H.264 through the system's OpenH264: the library loader's checks, the
// configuration record, NAL unit rewriting, and whole streams encoded by
// libx264 against ffmpeg's decode, plane for plane.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "video/external/backend.hpp"
#include "video/external/decoder/h264.hpp"
#include "video/software/tests/flv_frames.hpp"
#include "video/software/tests/recording_renderer.hpp"

namespace {

using pennon_video::EncodedFrame;
using pennon_video::VideoCodec;
using pennon_video::VideoDeblocking;
using pennon_video_external::ExternalVideoBackend;
using pennon_video_external::decoder::openh264::OpenH264Codec;

OpenH264Codec system_codec() {
    auto codec = OpenH264Codec::load();
    if (!codec) ADD_FAILURE() << codec.error().text();
    return *codec;
}

TEST(OpenH264Loader, SystemLibraryMissingLibraryAndOldVersion) {
    auto codec = OpenH264Codec::load();
    ASSERT_TRUE(codec) << codec.error().text();
    EXPECT_EQ(codec->version().major, 2u);
    EXPECT_GE(codec->version().minor, 3u);

    auto missing = OpenH264Codec::load_from("libopenh264-not-here.so");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text().rfind("Error while loading OpenH264: ", 0), 0u) << missing.error().text();

    auto old = OpenH264Codec::load_from(FAKE_OPENH264_OLD);
    ASSERT_FALSE(old);
    EXPECT_EQ(old.error().text(), "OpenH264 version mismatch, expected 2.3.0, was 2.2.0");

    // A library whose decoder can't be created fails the stream's registration.
    auto broken = OpenH264Codec::load_from(FAKE_OPENH264_BROKEN);
    ASSERT_TRUE(broken);
    ExternalVideoBackend backend(*broken);
    auto h = backend.register_video_stream(1, 64, 48, VideoCodec::H264, VideoDeblocking::None);
    ASSERT_FALSE(h);
    EXPECT_EQ(h.error().display(), "Couldn't create an H.264 decoder: 1");
}

TEST(ExternalVideoBackend, WithoutTheLibraryOnlyH264IsRefused) {
    ExternalVideoBackend backend(std::nullopt);
    auto h264 = backend.register_video_stream(1, 64, 48, VideoCodec::H264, VideoDeblocking::None);
    ASSERT_FALSE(h264);
    EXPECT_EQ(h264.error().display(), "No H.264 decoder available");
    auto screen = backend.register_video_stream(1, 64, 48, VideoCodec::ScreenVideo, VideoDeblocking::None);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->index, 0u);  // the backend's own table, first entry
    std::uint8_t key = 0x13;
    EXPECT_EQ(*backend.preload_video_stream_frame(*screen, EncodedFrame{VideoCodec::ScreenVideo, {&key, 1}, 0}),
              pennon_video::FrameDependency::None);
}

TEST(H264Decoder, ConfigurationRecordsAndNalUnits) {
    auto decoder = pennon_video_external::decoder::h264::H264Decoder::create(system_codec());
    ASSERT_TRUE(decoder);
    auto& d = **decoder;
    std::uint8_t frame_bytes[] = {0, 0, 0, 2, 0x65, 0x88, 0, 0, 0, 1, 0x06};
    EncodedFrame frame{VideoCodec::H264, frame_bytes, 0};
    EXPECT_EQ(d.preload_frame(frame).error().display(), "Decoder not configured");
    struct Sink final : pennon_video::PictureSink {
        void take(const pennon_video::BitmapView&) override {}
    } sink;
    EXPECT_EQ(d.decode_frame_dyn(frame, sink).error().display(), "Decoder not configured");

    struct Case {
        std::vector<std::uint8_t> record;
        std::string error;
    };
    std::vector<Case> cases = {
        {{0, 0x42, 0, 0x1e, 0xff, 0xe1}, "Invalid configuration version"},
        {{1, 0x42, 0, 0x1e, 0xff, 0xe2}, "More than one SPS is not supported"},
        {{1, 0x42, 0, 0x1e, 0xff, 0xe1, 0, 1, 0x67, 2, 0, 1, 0x68}, "More than one PPS is not supported"},
        {{1, 0x42, 0, 0x1e, 0xff, 0xe1, 0, 9, 0x67}, "The decoder configuration record is too short"},
        {{}, "The decoder configuration record is too short"},
    };
    for (const auto& c : cases) {
        auto r = d.configure_decoder(c.record);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), c.error);
    }
    // Length size 4 from the record: an IDR slice first is a keyframe.
    std::vector<std::uint8_t> record = {1, 0x42, 0, 0x1e, 0xff, 0xe1, 0, 1, 0x67, 1, 0, 1, 0x68};
    ASSERT_TRUE(d.configure_decoder(record));
    EXPECT_EQ(*d.preload_frame(frame), pennon_video::FrameDependency::None);
    std::uint8_t inter[] = {0, 0, 0, 2, 0x41, 0x9a};
    EXPECT_EQ(*d.preload_frame(EncodedFrame{VideoCodec::H264, inter, 0}), pennon_video::FrameDependency::Past);
    std::uint8_t cut[] = {0, 0, 0, 9, 0x65};
    EXPECT_FALSE(d.decode_frame_dyn(EncodedFrame{VideoCodec::H264, cut, 0}, sink));
}

TEST(H264Decoder, StreamsMatchFfmpegByteForByte) {
    for (const char* size : {"176x144", "320x180", "98x66"}) {
        std::string base = std::string(H264_FIXTURES) + "/h264_" + size;
        auto tags = video_test::video_tags(video_test::read_file(base + ".flv"));
        auto reference = video_test::read_file(base + ".yuv");
        ExternalVideoBackend backend(system_codec());
        video_test::RecordingRenderer renderer;
        auto h = backend.register_video_stream(0, 0, 0, VideoCodec::H264, VideoDeblocking::None);
        ASSERT_TRUE(h) << h.error().display();
        std::size_t offset = 0;
        int pictures = 0;
        for (const auto& t : tags) {
            if (t.avc_config) {
                ASSERT_TRUE(backend.configure_video_stream_decoder(*h, t.payload));
                continue;
            }
            auto info = backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H264, t.payload, 0}, renderer);
            if (!info && info.error().kind == pennon_video::ErrorKind::NoOutputFrame) continue;
            ASSERT_TRUE(info) << size << ": " << info.error().display();
            const auto& planes = renderer.last.data;
            ASSERT_LE(offset + planes.size(), reference.size()) << size;
            ASSERT_EQ(0, std::memcmp(planes.data(), reference.data() + offset, planes.size()))
                << size << " picture " << pictures;
            offset += planes.size();
            ++pictures;
        }
        EXPECT_EQ(pictures, 30) << size;
        EXPECT_EQ(renderer.registrations, 1) << size;
        EXPECT_EQ(offset, reference.size()) << size;
    }
}

}  // namespace
