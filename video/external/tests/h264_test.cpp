// H.264 through the system's OpenH264 and libavcodec: the library loader's
// checks, the configuration record, NAL unit rewriting, whole streams encoded
// by libx264 against ffmpeg's decode, plane for plane, and the pictures held
// back taken out at the end of a stream or dropped at a seek.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "video/external/backend.hpp"
#include "video/external/decoder/avcodec_h264.hpp"
#include "video/external/decoder/h264.hpp"
#include "video/software/tests/flv_frames.hpp"
#include "video/software/tests/recording_renderer.hpp"

namespace h264_test {

namespace {

using pennon_video::EncodedFrame;
using pennon_video::VideoCodec;
using pennon_video::VideoDeblocking;
using pennon_video_external::ExternalVideoBackend;
using pennon_video_external::decoder::openh264::OpenH264Codec;

// One renderer for the flush calls that are expected to give no picture, so nothing needs to be
// read back from it.
video_test::RecordingRenderer& renderer_for_flush() {
    static video_test::RecordingRenderer renderer;
    return renderer;
}

OpenH264Codec system_codec() {
    auto codec = OpenH264Codec::load();
    if (!codec) ADD_FAILURE() << codec.error().text();
    return *codec;
}

// Goes through the loader's outcomes in turn: a usable system library, a name that cannot be
// opened, a version that is too old, and a library that loads but cannot make a decoder.
TEST(OpenH264Loader, SystemLibraryMissingLibraryAndOldVersion) {
    auto codec = OpenH264Codec::load();
    ASSERT_TRUE(codec) << codec.error().text();
    EXPECT_EQ(codec->version().major, 2u);
    EXPECT_GE(codec->version().minor, 3u);

    auto missing = OpenH264Codec::load_from("libopenh264-not-here.so");
    ASSERT_FALSE(missing);
    // Only the start of the text is compared, since the rest comes from the system's loader and
    // can differ between systems.
    EXPECT_EQ(missing.error().text().rfind("Error while loading OpenH264: ", 0), 0u) << missing.error().text();

    auto old = OpenH264Codec::load_from(FAKE_OPENH264_OLD);
    ASSERT_FALSE(old);
    // The fake reports major 2 and revision 0, so its minor number alone, 2 against the required
    // 3, makes the loader refuse it.
    EXPECT_EQ(old.error().text(), "OpenH264 version mismatch, expected 2.3.0, was 2.2.0");

    // A library whose decoder can't be created fails the decoder's creation;
    // the backend's streams go to libavcodec all the same.
    auto broken = OpenH264Codec::load_from(FAKE_OPENH264_BROKEN);
    // Loading succeeds because load_from checks names and version without creating a decoder. The
    // fake's WelsCreateDecoder returns 1, and that number ends the error text expected below.
    ASSERT_TRUE(broken);
    auto decoder = pennon_video_external::decoder::h264::H264Decoder::create(*broken);
    ASSERT_FALSE(decoder);
    EXPECT_EQ(decoder.error().display(), "Couldn't create an H.264 decoder: 1");
    ExternalVideoBackend backend(*broken);
    auto h = backend.register_video_stream(1, 64, 48, VideoCodec::H264, VideoDeblocking::None);
    EXPECT_TRUE(h) << h.error().display();
}

// Without OpenH264, H.264 streams still get libavcodec's decoder.
TEST(ExternalVideoBackend, WithoutOpenH264StreamsStillRegister) {
    // An empty optional stands for a system where no OpenH264 could be loaded.
    ExternalVideoBackend backend(std::nullopt);
    auto h264 = backend.register_video_stream(1, 64, 48, VideoCodec::H264, VideoDeblocking::None);
    ASSERT_TRUE(h264) << h264.error().display();
    auto screen = backend.register_video_stream(1, 64, 48, VideoCodec::ScreenVideo, VideoDeblocking::None);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->index, 1u);  // the backend's own table, after the H.264 stream
    // Nothing is held back for streams of other codecs; unknown handles are refused.
    auto flushed = backend.flush_video_stream_frame(*screen, renderer_for_flush());
    // A flush with nothing to give is reported as the error NoOutputFrame and not as an empty
    // success, so callers have to tell it from real failures by its kind.
    ASSERT_FALSE(flushed);
    EXPECT_EQ(flushed.error().kind, pennon_video::ErrorKind::NoOutputFrame);
    // Seeking in a stream that holds nothing back succeeds and does nothing visible.
    EXPECT_TRUE(backend.seek_video_stream(*screen));
    // A handle that no registration returned; flush and seek must both refuse it with the same
    // kind of error.
    pennon_video::VideoStreamHandle unknown{7, 3};
    EXPECT_EQ(backend.flush_video_stream_frame(unknown, renderer_for_flush()).error().kind,
              pennon_video::ErrorKind::VideoStreamIsNotRegistered);
    EXPECT_EQ(backend.seek_video_stream(unknown).error().kind, pennon_video::ErrorKind::VideoStreamIsNotRegistered);
    std::uint8_t key = 0x13;
    // None means that the frame can be decoded without any earlier one.
    EXPECT_EQ(*backend.preload_video_stream_frame(*screen, EncodedFrame{VideoCodec::ScreenVideo, {&key, 1}, 0}),
              pennon_video::FrameDependency::None);
}

// Drives one decoder through its states: unconfigured, refused records, then a good record. The
// same object is used throughout, so a refused record must not keep a later good one from being
// accepted.
TEST(H264Decoder, ConfigurationRecordsAndNalUnits) {
    auto decoder = pennon_video_external::decoder::h264::H264Decoder::create(system_codec());
    ASSERT_TRUE(decoder);
    auto& d = **decoder;
    // Two NAL units, each behind a 4-byte length: 2 bytes starting with 0x65, whose low five bits
    // give type 5, an IDR slice, then 1 byte of type 6.
    std::uint8_t frame_bytes[] = {0, 0, 0, 2, 0x65, 0x88, 0, 0, 0, 1, 0x06};
    EncodedFrame frame{VideoCodec::H264, frame_bytes, 0};
    // The frame is well formed, so the only reason to refuse it is the missing record, which holds
    // the length size.
    EXPECT_EQ(d.preload_frame(frame).error().display(), "Decoder not configured");
    struct Sink final : pennon_video::PictureSink {
        void take(const pennon_video::BitmapView&) override {}
    } sink;
    EXPECT_EQ(d.decode_frame_dyn(frame, sink).error().display(), "Decoder not configured");

    struct Case {
        std::vector<std::uint8_t> record;
        std::string error;
    };
    // Each record breaks one rule. The low five bits of the sixth byte count the SPS units, so
    // 0xe2 means two; in the third record the byte after the SPS counts two PPS units; in the
    // fourth the SPS claims 9 bytes and only 1 follows.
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
    // 0x41 has type 1, a slice of a picture that is not IDR, so the frame depends on earlier ones.
    std::uint8_t inter[] = {0, 0, 0, 2, 0x41, 0x9a};
    EXPECT_EQ(*d.preload_frame(EncodedFrame{VideoCodec::H264, inter, 0}), pennon_video::FrameDependency::Past);
    // The length says 9 bytes and 1 is there; the decoder must return an error and not read past
    // the frame.
    std::uint8_t cut[] = {0, 0, 0, 9, 0x65};
    EXPECT_FALSE(d.decode_frame_dyn(EncodedFrame{VideoCodec::H264, cut, 0}, sink));
}

// The same kind of checks for the libavcodec decoder, whose errors for damaged frames are told
// apart by their text.
TEST(AvcodecH264Decoder, ConfigurationRecordsAndNalUnits) {
    auto decoder = pennon_video_external::decoder::avcodec::AvcodecH264Decoder::create();
    ASSERT_TRUE(decoder) << decoder.error().display();
    auto& d = **decoder;
    struct Sink final : pennon_video::PictureSink {
        void take(const pennon_video::BitmapView&) override { ++pictures; }
        int pictures = 0;
    } sink;
    std::uint8_t idr[] = {0, 0, 0, 2, 0x65, 0x88};
    EXPECT_EQ(d.decode_frame_dyn(EncodedFrame{VideoCodec::H264, idr, 0}, sink).error().display(),
              "Decoder not configured");
    // On the decoder itself an empty flush is a success that gives the sink no picture; on the
    // backend it is the error NoOutputFrame.
    EXPECT_TRUE(d.flush_frame_dyn(sink)) << "nothing decoded, nothing held";
    struct Case {
        std::vector<std::uint8_t> record;
        std::string error;
    };
    // The sixth byte 0xe0 has zero in its low five bits, hence a record without an SPS. The last
    // two records end before that byte.
    for (const Case& c : std::vector<Case>{{{0, 0x64, 0, 0x1f, 0xff, 0xe1, 0}, "Invalid configuration version"},
                                           {{1, 0x64, 0, 0x1f, 0xff, 0xe0, 0}, "The configuration record has no SPS"},
                                           {{1, 0x64, 0, 0x1f}, "The decoder configuration record is too short"},
                                           {{}, "The decoder configuration record is too short"}}) {
        auto r = d.configure_decoder(c.record);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), c.error);
    }
    // A real record from a fixture stream; if the file had several, the last would be used.
    std::vector<std::uint8_t> record;
    for (auto& t : video_test::video_tags(video_test::read_file(std::string(H264_FIXTURES) + "/h264_high_50.flv")))
        if (t.avc_config) record = t.payload;
    ASSERT_TRUE(d.configure_decoder(record));
    // Preloading looks at the NAL unit types alone here, so the 2-byte IDR slice is enough to be
    // seen as a keyframe.
    EXPECT_EQ(*d.preload_frame(EncodedFrame{VideoCodec::H264, idr, 0}), pennon_video::FrameDependency::None);
    std::uint8_t cut[] = {0, 0, 0, 9, 0x65};
    EXPECT_EQ(d.decode_frame_dyn(EncodedFrame{VideoCodec::H264, cut, 0}, sink).error().display(),
              "A NAL unit runs past the frame");
    // The first unit, of 1 byte, is complete, but only 2 bytes are left where the next 4-byte
    // length should be. That is a different error from a unit that is too long for the frame.
    std::uint8_t short_length[] = {0, 0, 0, 1, 0x65, 0, 0};
    EXPECT_EQ(d.decode_frame_dyn(EncodedFrame{VideoCodec::H264, short_length, 0}, sink).error().display(),
              "A NAL unit length runs past the frame");
    // None of the refused frames may have given the sink a picture.
    EXPECT_EQ(sink.pictures, 0);
}

// Every picture of each stream, in display order, equals ffmpeg's, every
// profile through libavcodec (main and high with B-frames, CABAC and 8x8
// transforms), those of 128x64 and 640x480 in planes it decodes into packed. The pictures held back for display order
// come out at the end of the stream.
TEST(H264Decoder, StreamsMatchFfmpegByteForByte) {
    struct Case {
        const char* name;
        int pictures;
        // Whether pictures must still be waiting in the decoder after the last frame was passed
        // in.
        bool holds_back;
    };
    for (const Case& c :
         {Case{"176x144", 30, false}, Case{"320x180", 30, false}, Case{"98x66", 30, false}, Case{"main_50", 50, true},
          Case{"high_50", 50, true}, Case{"high_128x64", 50, true}, Case{"high_640x480", 30, true}}) {
        std::string base = std::string(H264_FIXTURES) + "/h264_" + c.name;
        auto tags = video_test::video_tags(video_test::read_file(base + ".flv"));
        auto reference = video_test::read_file(base + ".yuv");
        ExternalVideoBackend backend(system_codec());
        video_test::RecordingRenderer renderer;
        // Registered as 0 by 0, while the pictures must still match the reference in size, so the
        // size has to come from the stream itself.
        auto h = backend.register_video_stream(0, 0, 0, VideoCodec::H264, VideoDeblocking::None);
        ASSERT_TRUE(h) << h.error().display();
        std::size_t offset = 0;
        int pictures = 0;
        // Compares the picture just rendered with the next bytes of the reference and moves on by
        // its size. Returns true only when a picture was compared; NoOutputFrame is a normal
        // answer, while other errors fail the test.
        auto check = [&](const pennon_video::Result<pennon_render::BitmapInfo>& info) {
            if (!info && info.error().kind == pennon_video::ErrorKind::NoOutputFrame) return false;
            EXPECT_TRUE(info) << c.name << ": " << info.error().display();
            if (!info) return false;
            const auto& planes = renderer.last.data;
            EXPECT_LE(offset + planes.size(), reference.size()) << c.name;
            // An EXPECT does not stop the function, so this return is what keeps memcmp inside the
            // reference.
            if (offset + planes.size() > reference.size()) return false;
            EXPECT_EQ(0, std::memcmp(planes.data(), reference.data() + offset, planes.size()))
                << c.name << " picture " << pictures;
            offset += planes.size();
            ++pictures;
            return true;
        };
        for (const auto& t : tags) {
            if (t.avc_config) {
                // The record must go in before the first frame, and it is no frame itself, so it
                // is not counted.
                ASSERT_TRUE(backend.configure_video_stream_decoder(*h, t.payload));
                continue;
            }
            // The result of check is not needed here: a frame whose picture is held back gives
            // none, and the totals below settle the count.
            check(backend.decode_video_stream_frame(*h, EncodedFrame{VideoCodec::H264, t.payload, 0}, renderer));
        }
        // Each flush gives at most one picture, so it is repeated until none comes. The bound ends
        // the loop even if the decoder never runs dry.
        int flushed = 0;
        while (flushed <= c.pictures && check(backend.flush_video_stream_frame(*h, renderer))) ++flushed;
        // Checked in both directions: streams without B-frames must have nothing left, and the
        // others must have something left.
        EXPECT_EQ(flushed > 0, c.holds_back) << c.name << ": " << flushed << " pictures held back";
        EXPECT_EQ(pictures, c.pictures) << c.name;
        // One bitmap is registered for the whole stream and then updated, not one for each
        // picture.
        EXPECT_EQ(renderer.registrations, 1) << c.name;
        // The reference must be used up exactly; otherwise pictures missing at the end would go
        // unnoticed.
        EXPECT_EQ(offset, reference.size()) << c.name;
    }
}

// OpenH264, which serves where libavcodec has no H.264 decoder, decodes the
// baseline streams as ffmpeg does too.
TEST(H264Decoder, OpenH264DecodesBaselineStreamsAsFfmpegDoes) {
    // Uses the decoder directly, because the backend would choose libavcodec. There is no flush:
    // all 30 pictures must come out of the decode calls.
    for (const char* name : {"176x144", "320x180", "98x66"}) {
        const std::string base = std::string(H264_FIXTURES) + "/h264_" + name;
        const auto reference = video_test::read_file(base + ".yuv");
        auto decoder = pennon_video_external::decoder::h264::H264Decoder::create(system_codec());
        ASSERT_TRUE(decoder);
        // Compares pictures as they arrive, inside take, since the view need not outlive that
        // call.
        struct Compare final : pennon_video::PictureSink {
            void take(const pennon_video::BitmapView& p) override {
                const bool fits = offset + p.data.size() <= reference->size();
                EXPECT_TRUE(fits) << pictures;
                if (fits) {
                    EXPECT_EQ(0, std::memcmp(p.data.data(), reference->data() + offset, p.data.size())) << pictures;
                }
                // Advances even when the picture did not fit, so the final comparison of the
                // offset fails as well.
                offset += p.data.size();
                ++pictures;
            }
            const std::vector<std::uint8_t>* reference = nullptr;
            std::size_t offset = 0;
            int pictures = 0;
        } sink;
        // Must be set before the first frame, because take reads through this pointer.
        sink.reference = &reference;
        for (const auto& t : video_test::video_tags(video_test::read_file(base + ".flv"))) {
            if (t.avc_config) {
                ASSERT_TRUE((*decoder)->configure_decoder(t.payload));
                continue;
            }
            auto r = (*decoder)->decode_frame_dyn(EncodedFrame{VideoCodec::H264, t.payload, 0}, sink);
            // A frame may give no picture yet; every other error is a failure.
            EXPECT_TRUE(r || r.error().kind == pennon_video::ErrorKind::NoOutputFrame) << name;
        }
        EXPECT_EQ(sink.pictures, 30) << name;
        EXPECT_EQ(sink.offset, reference.size()) << name;
    }
}

// Plays the 50 pictures of a main-profile stream with B-frames and says, call
// by call, which of ffmpeg's pictures came out.
class HeldPictures {
public:
    // Splits the file into its record and its frames, then registers and configures the stream, so
    // that decode can be called right away with any frame index.
    HeldPictures() : backend_(system_codec()) {
        std::string base = std::string(H264_FIXTURES) + "/h264_main_50";
        reference_ = video_test::read_file(base + ".yuv");
        for (auto& t : video_test::video_tags(video_test::read_file(base + ".flv"))) {
            if (t.avc_config) {
                config_ = t.payload;
                continue;
            }
            // Kept in step with frames_: entry k of both belongs to the same frame. Frame type 1
            // is a keyframe in an FLV video tag.
            keyframes_.push_back(t.frame_type == 1);
            frames_.push_back(std::move(t.payload));
        }
        auto h = backend_.register_video_stream(0, 0, 0, VideoCodec::H264, VideoDeblocking::None);
        if (!h) ADD_FAILURE() << h.error().display();
        else handle_ = *h;
        // EXPECT is used because GoogleTest's fatal assertions return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(backend_.configure_video_stream_decoder(handle_, config_));
    }
    std::size_t frames() const { return frames_.size(); }
    std::size_t pictures() const { return reference_.size() / kPicture; }
    bool keyframe(std::size_t frame) const { return keyframes_.at(frame); }

    // The reference index of the picture a call gave: -1 for none, -2 for one
    // that is none of ffmpeg's.
    int decode(std::size_t frame) {
        // The frame index also serves as the frame's number, so after a seek the numbers go on
        // from the new position.
        return which(backend_.decode_video_stream_frame(
            handle_, EncodedFrame{VideoCodec::H264, frames_.at(frame), static_cast<std::uint32_t>(frame)}, renderer_));
    }
    int flush() { return which(backend_.flush_video_stream_frame(handle_, renderer_)); }
    void seek() { EXPECT_TRUE(backend_.seek_video_stream(handle_)); }

private:
    // The bytes of one 160 by 96 picture: 15360 luma samples and two chroma planes of 3840 each,
    // 23040 together.
    static constexpr std::size_t kPicture = 160 * 96 * 3 / 2;
    // Finds the rendered picture by its content. The search starts at 0, so if two reference
    // pictures were identical, the lower index would be returned; the ordered checks of the tests
    // rely on the pictures being distinct.
    int which(const pennon_video::Result<pennon_render::BitmapInfo>& info) {
        if (!info) {
            EXPECT_EQ(info.error().kind, pennon_video::ErrorKind::NoOutputFrame) << info.error().display();
            return -1;
        }
        const auto& planes = renderer_.last.data;
        // Guards the comparison below, which reads kPicture bytes from the rendered picture.
        if (planes.size() != kPicture) return -2;
        for (std::size_t k = 0; k < pictures(); ++k)
            if (std::memcmp(planes.data(), reference_.data() + k * kPicture, kPicture) == 0) return static_cast<int>(k);
        return -2;
    }
    ExternalVideoBackend backend_;
    video_test::RecordingRenderer renderer_;
    pennon_video::VideoStreamHandle handle_{};
    std::vector<std::uint8_t> config_;
    std::vector<std::vector<std::uint8_t>> frames_;
    std::vector<bool> keyframes_;
    std::vector<std::uint8_t> reference_;
};

// The end is excluded: in_order(30, 33) gives 30, 31, 32.
std::vector<int> in_order(int from, int to) {
    std::vector<int> v;
    for (int k = from; k < to; ++k) v.push_back(k);
    return v;
}

TEST(H264Decoder, TheEndOfTheStreamTakesOutTheHeldPictures) {
    HeldPictures p;
    ASSERT_EQ(p.frames(), 50u);
    ASSERT_EQ(p.pictures(), 50u);
    std::vector<int> shown;
    // Only -1 is left out. A picture that matches nothing is recorded as -2 and makes the
    // comparison with in_order fail.
    for (std::size_t f = 0; f < p.frames(); ++f)
        if (int k = p.decode(f); k != -1) shown.push_back(k);
    // B-frames keep pictures back for display order; the flush gives the rest,
    // one call for one picture, and then there is none.
    ASSERT_LT(shown.size(), 50u);
    // Stops at the first empty flush, or once more than 50 pictures have come, so that a repeated
    // picture fails the test and does not loop forever.
    for (int k = p.flush(); k != -1 && shown.size() <= 50; k = p.flush()) shown.push_back(k);
    EXPECT_EQ(shown, in_order(0, 50));
    // A second flush after the end must stay empty and must not bring back the last picture.
    EXPECT_EQ(p.flush(), -1);
}

TEST(H264Decoder, ASeekDropsThePicturesHeldFromBefore) {
    HeldPictures p;
    ASSERT_EQ(p.frames(), 50u);
    std::vector<int> shown;
    // Stops in the middle of the stream, so that pictures can still be waiting when the seek
    // comes.
    for (std::size_t f = 0; f < 25; ++f)
        if (int k = p.decode(f); k != -1) shown.push_back(k);
    ASSERT_FALSE(shown.empty());
    // Before the seek the pictures come out from 0 without gaps, whatever number is still held
    // back.
    EXPECT_EQ(shown, in_order(0, static_cast<int>(shown.size())));
    // To the keyframe of picture 30 (one every 10, closed groups): the pictures
    // decoded before the seek and never shown do not come out after it.
    ASSERT_TRUE(p.keyframe(30));
    p.seek();
    shown.clear();
    for (std::size_t f = 30; f < p.frames(); ++f)
        if (int k = p.decode(f); k != -1) shown.push_back(k);
    for (int k = p.flush(); k != -1 && shown.size() <= 50; k = p.flush()) shown.push_back(k);
    // Exactly the 20 pictures from 30 on: one left over from the first 25 frames would appear as a
    // lower index.
    EXPECT_EQ(shown, in_order(30, 50));
}

}  // namespace

}  // namespace h264_test
