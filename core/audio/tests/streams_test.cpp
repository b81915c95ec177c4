// Timeline stream sounds and substreams: blocks lifted from ffmpeg's FLV files
// into movies made with the SWF builder, ffmpeg's own SWF, and chunked data.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "base/log_writer.hpp"
#include "core/audio/mixer.hpp"
#include "core/audio/tag_reader.hpp"
#include "support.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/types/button_sound.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_core::backend::audio::streams_test {
namespace {

using namespace audio_test;
using swf::types::AudioCompression;
using swf::types::SoundFormat;
using swf::types::SoundInfo;
using swf::types::SoundStreamHead;

// Indexed by the two-bit rate code, both for FLV files and for the stream head read from the movie
// below.
constexpr std::uint16_t kFlvRates[4] = {5512, 11025, 22050, 44100};

SwfSlice slice_of(const Bytes& tags) {
    // Copies the tags into shared storage, so a slice stays valid after the temporary it was made
    // from is gone.
    auto data = std::make_shared<const std::vector<std::uint8_t>>(tags);
    return SwfSlice{data, 10, 0, data->size()};
}

// A clip whose frames each hold one block (an empty optional: a frame without).
Bytes clip(const std::vector<std::optional<Bytes>>& blocks) {
    swfbuild::TagStream t;
    for (const auto& b : blocks) {
        // An empty block still writes a tag, one without content, whereas an empty optional writes
        // none; the readers treat the two differently.
        if (b) t.raw(19, *b);
        t.show_frame();
    }
    t.end();
    return t.data();
}

// Every frame mixed at the sound's own rate until the instance ends.
std::vector<Frame> mix_to_end(AudioMixer& mixer, SoundInstanceHandle h) {
    auto proxy = mixer.proxy();
    std::vector<Frame> out;
    std::vector<std::int16_t> buf(2 * 700);
    while (mixer.is_sound_playing(h)) {
        std::fill(buf.begin(), buf.end(), 0);
        proxy.mix(buf);
        for (std::size_t i = 0; i < buf.size(); i += 2) out.push_back(Frame{buf[i], buf[i + 1]});
        // Keeps a stream that does not end from looping here forever.
        if (out.size() > 20'000'000) break;
    }
    while (!out.empty() && out.back() == Frame{}) out.pop_back();
    return out;
}

// Gathers log messages for the tests to compare. A call to take hands over what has come in since
// the last one and leaves the list empty.
class Lines : public pennon::log::Writer {
public:
    void write(const pennon::log::Record& r) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(r.message);
    }
    std::vector<std::string> take() {
        // Comes before the lock, because write takes the same mutex.
        pennon::log::flush();
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(StreamSound, AdpcmBlocksPlayAsFfmpegDecodesThem) {
    for (const char* name : {"adpcm_mono", "adpcm_stereo"}) {
        SCOPED_TRACE(name);
        FlvAudio flv = read_flv_audio(fixture(std::string(name) + ".flv"));
        auto ref = read_s16(fixture(std::string(name) + ".s16"));
        const std::size_t ch = flv.stereo ? 2 : 1;
        // ffmpeg's frames, each packet's header frame among them.
        std::vector<Frame> want;
        // With one channel both indexes name the same sample, which so lands left and right; with
        // two, the second index is the right sample.
        for (std::size_t at = 0; at + ch - 1 < ref.size(); at += ch) want.push_back(Frame{ref[at], ref[at + ch - 1]});
        // Empty blocks between them are passed over.
        std::vector<std::optional<Bytes>> blocks;
        for (std::size_t i = 0; i < flv.payloads.size(); ++i) {
            blocks.push_back(flv.payloads[i]);
            // Follows the second payload with an empty block, which must neither end the stream
            // nor add frames.
            if (i == 1) blocks.push_back(Bytes{});
        }
        AudioMixer mixer(2, 22050);
        SoundStreamHead head;
        head.stream_format = SoundFormat{AudioCompression::Adpcm, kFlvRates[flv.rate], flv.stereo != 0, true};
        auto h = mixer.start_stream(slice_of(clip(blocks)), head);
        ASSERT_TRUE(h);
        auto got = mix_to_end(mixer, *h);
        // The mixed frames have lost their trailing silence and the reference has not, so the
        // fixtures must end in a frame that is not silent.
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got, want);
    }
}

TEST(EventSound, AdpcmBodyOfTwoPacketsPlaysAsFfmpegDecodesIt) {
    for (const char* name : {"adpcm_crafted_4bit_stereo", "adpcm_crafted_3bit_mono", "adpcm_crafted_5bit_mono"}) {
        SCOPED_TRACE(name);
        FlvAudio flv = read_flv_audio(fixture(std::string(name) + ".flv"));
        auto ref = read_s16(fixture(std::string(name) + ".s16"));
        const std::size_t ch = flv.stereo ? 2 : 1;
        // The first tag holds two whole packets: 8192 frames for ffmpeg.
        std::vector<Frame> want;
        // Two packets of 4096 frames each. The second has a header of its own in the middle of the
        // body, and the decoder must pick it up there for the frames to match. The checked access
        // throws if the reference is too short.
        for (std::size_t at = 0; at < 8192 * ch; at += ch) want.push_back(Frame{ref.at(at), ref.at(at + ch - 1)});
        AudioMixer mixer(2, 22050);
        SoundFormat format{AudioCompression::Adpcm, 22050, flv.stereo != 0, true};
        swf::types::Sound define{1, format, 8192, flv.payloads[0]};
        auto sound = mixer.register_sound(define);
        ASSERT_TRUE(sound);
        auto h = mixer.start_sound(*sound, SoundInfo{});
        ASSERT_TRUE(h);
        auto got = mix_to_end(mixer, *h);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got, want);
    }
}

TEST(StreamSound, NellymoserAtEightKilohertzPlaysLikeItsEventSound) {
    FlvAudio flv = read_flv_audio(fixture("nelly_8000.flv"));
    ASSERT_EQ(flv.format, 5);
    SoundFormat format{AudioCompression::Nellymoser8Khz, 5512, false, true};
    // The mixer runs at 8000 Hz although the format says 5512. Stream and event sound are compared
    // with each other, so both must settle on the same rate.
    AudioMixer mixer(2, 8000);
    std::vector<std::optional<Bytes>> blocks(flv.payloads.begin(), flv.payloads.end());
    SoundStreamHead head;
    head.stream_format = format;
    auto stream = mixer.start_stream(slice_of(clip(blocks)), head);
    ASSERT_TRUE(stream);
    auto from_stream = mix_to_end(mixer, *stream);

    Bytes body = flv.joined();
    // Each 64-byte block decodes to 256 samples: 640 bytes make 2560.
    swf::types::Sound define{1, format, static_cast<std::uint32_t>(body.size() / 64 * 256), body};
    auto sound = mixer.register_sound(define);
    auto event = mixer.start_sound(*sound, SoundInfo{});
    ASSERT_TRUE(event);
    auto from_event = mix_to_end(mixer, *event);
    EXPECT_GT(from_stream.size(), 8000u);
    EXPECT_EQ(from_stream, from_event);
}

TEST(StreamSound, FfmpegMp3MovieMatchesItsEventSound) {
    auto movie = swf::read::decompress_swf(read_file(fixture("mp3_stream.swf")));
    ASSERT_TRUE(movie);
    const Bytes& tags = movie->data;
    std::optional<SoundStreamHead> head;
    // The two zero bytes stand for the skip count that opens an MP3 event sound; the stream's
    // frames are appended after them.
    Bytes event_body{0, 0};
    std::uint32_t samples = 0;
    std::size_t blocks = 0;
    for (std::size_t pos = 0; pos + 2 <= tags.size();) {
        // A tag header is two bytes, low byte first: ten bits of code above six bits of length.
        // The bytes C5 04 read as 0x04C5, code 19 with 5 bytes.
        std::uint16_t h = static_cast<std::uint16_t>(tags[pos] | (tags[pos + 1] << 8));
        std::size_t len = h & 0x3F, at = pos + 2;
        // A length field of all ones means that the real length follows in four more bytes.
        if (len == 0x3F)
            len = tags[at] | (tags[at + 1] << 8) | (tags[at + 2] << 16) | (std::size_t(tags[at + 3]) << 24), at += 4;
        std::uint16_t code = h >> 6;
        if (code == 18 || code == 45) {
            // The second byte of the head describes the streamed sound: 0x2A splits into
            // compression 2, rate code 2 for 22050 Hz, 16-bit and mono.
            std::uint8_t b = tags[at + 1];
            SoundStreamHead s;
            s.stream_format =
                SoundFormat{static_cast<AudioCompression>(b >> 4), kFlvRates[(b >> 2) & 3], (b & 1) != 0, (b & 2) != 0};
            s.num_samples_per_block = static_cast<std::uint16_t>(tags[at + 2] | (tags[at + 3] << 8));
            head = s;
        } else if (code == 19 && len > 4) {
            // A block opens with four bytes, the first two being its sample count. They are summed
            // for the event sound, and its body takes what comes after the four.
            samples += static_cast<std::uint32_t>(tags[at] | (tags[at + 1] << 8));
            event_body.insert(event_body.end(), tags.begin() + static_cast<long>(at + 4),
                              tags.begin() + static_cast<long>(at + len));
            ++blocks;
        }
        pos = at + len;
        if (code == 0) break;
    }
    ASSERT_TRUE(head);
    ASSERT_EQ(head->stream_format.compression, AudioCompression::Mp3);
    ASSERT_GT(blocks, 5u);

    // Mixing at the stream's own rate keeps the converter from blending neighbouring frames.
    AudioMixer mixer(2, head->stream_format.sample_rate);
    auto stream = mixer.start_stream(slice_of(tags), *head);
    ASSERT_TRUE(stream);
    auto from_stream = mix_to_end(mixer, *stream);

    swf::types::Sound define{1, head->stream_format, samples, event_body};
    auto sound = mixer.register_sound(define);
    ASSERT_TRUE(sound);
    auto event = mixer.start_sound(*sound, SoundInfo{});
    ASSERT_TRUE(event);
    auto from_event = mix_to_end(mixer, *event);
    EXPECT_GE(from_stream.size(), samples);
    // The blocks joined into one body must decode to the same frames as the blocks read one by
    // one, so nothing may be lost or repeated where they meet.
    EXPECT_EQ(from_stream, from_event);
    // The movie's MP3 is mono: each sample on both channels.
    EXPECT_TRUE(std::all_of(from_stream.begin(), from_stream.end(), [](Frame f) { return f.left == f.right; }));
}

Bytes pcm8(std::initializer_list<std::uint8_t> v) { return Bytes(v); }

TEST(StreamTagReader, FramesBlocksAndUnknownTags) {
    auto lines = std::make_shared<Lines>();
    pennon::log::add_writer(lines);
    SoundStreamHead head;
    head.stream_format = SoundFormat{AudioCompression::Uncompressed, 5512, false, false};

    // Three frames of blocks, a fourth without: three blocks, then the end.
    {
        // For uncompressed sound a frame without a block ends the stream, so the 4 behind the gap
        // is not reached.
        StreamTagReader r(slice_of(clip({pcm8({1}), pcm8({2}), pcm8({3}), std::nullopt, pcm8({4})})), head);
        Bytes got(8);
        std::size_t n = 0;
        while (std::size_t k = r.read(std::span(got).subspan(n, 1))) n += k;
        EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(n)), (Bytes{1, 2, 3}));
    }
    // Two blocks in one frame: the first plays. A tag of code 16 is reported.
    {
        swfbuild::TagStream t;
        // The 8 is a second block in the first frame and is skipped; the next call returns the 9
        // of the following frame.
        t.raw(19, pcm8({7})).raw(16, pcm8({0})).raw(19, pcm8({8})).show_frame().raw(19, pcm8({9})).show_frame().end();
        // Clears what was logged so far, so that the count below covers this reader alone.
        lines->take();
        StreamTagReader r(slice_of(t.data()), head);
        auto a = r.next();
        auto b = r.next();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->data()[0], 7);
        EXPECT_EQ(b->data()[0], 9);
        EXPECT_FALSE(r.next());
        auto got = lines->take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], "Unknown tag code: 16");
    }
    // A tag longer than the data ends it.
    {
        Bytes tags = clip({pcm8({1, 2, 3})});
        // Three bytes cannot hold both the tag header and the three bytes it announces.
        tags.resize(3);
        StreamTagReader r(slice_of(tags), head);
        EXPECT_FALSE(r.next());
        auto got = lines->take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], "Unexpected EOF when reading tag");
    }
    pennon::log::remove_writer(lines);
}

TEST(StreamTagReader, Mp3FramesWithoutBlocksPlayThrough) {
    SoundStreamHead head;
    head.stream_format = SoundFormat{AudioCompression::Mp3, 44100, false, true};
    head.num_samples_per_block = 1152;
    // 2304 samples on odd frames, none on even ones; a 3-byte block kept whole.
    Bytes a{0x00, 0x09, 0, 0, 0xA1, 0xA2}, c{0x00, 0x09, 0, 0, 0xC1};
    // The count 00 09 is 2304 samples, twice the 1152 of a movie frame, so a block lasts for two
    // frames and the gap after it is no end. The lone 3-byte block is too short for a 4-byte
    // header and comes through whole.
    StreamTagReader r(
        slice_of(clip({a, std::nullopt, c, std::nullopt, Bytes{1, 2, 3}, std::nullopt, std::nullopt, std::nullopt})),
        head);
    std::vector<Bytes> got;
    while (auto b = r.next()) got.emplace_back(b->data().begin(), b->data().end());
    EXPECT_EQ(got, (std::vector<Bytes>{{0xA1, 0xA2}, {0xC1}, {1, 2, 3}}));
}

TEST(Substream, ChunksInOrderThenTheEnd) {
    pennon_common::Buffer buffer;
    pennon_common::Substream sub(buffer);
    // Appends the bytes to the shared buffer and hands the substream a slice of just the new part.
    auto add = [&](Bytes b) {
        std::size_t start = buffer.len();
        buffer.append(b);
        ASSERT_TRUE(sub.append(pennon_common::Slice(buffer, start, buffer.len())));
    };
    add({128, 255});
    add({0});
    AudioMixer mixer(2, 5512);
    SoundStreamInfo info;
    info.stream_format = SoundFormat{AudioCompression::Uncompressed, 5512, false, false};
    auto h = mixer.start_substream(sub, info);
    ASSERT_TRUE(h);
    std::vector<std::int16_t> buf(2 * 8, 1);
    mixer.proxy().mix(buf);
    // Unsigned 8-bit samples are centred on 128 and scaled by 256: 128 gives 0, 255 gives 127 *
    // 256 = 32512, and 0 gives -32768. The five frames after the data are silence written over the
    // fill of 1.
    EXPECT_EQ(buf, (std::vector<std::int16_t>{0, 0, 32512, 32512, -32768, -32768, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A chunk that arrives after the instance has run dry does not bring it back.
    add({255});
    EXPECT_FALSE(mixer.is_sound_playing(*h));

    // MP3 chunks lose their 4-byte header unless they come without one.
    for (bool headerless : {false, true}) {
        SubstreamTagReader r(make_substream({{1, 2, 3, 4, 5}, {6, 7, 8}}), AudioCompression::Mp3, headerless);
        Bytes got(16);
        std::size_t n = 0;
        while (std::size_t k = r.read(std::span(got).subspan(n))) n += k;
        got.resize(n);
        // With headers, the first chunk shrinks to its fifth byte, while the second, shorter than
        // four bytes, is kept whole.
        EXPECT_EQ(got, headerless ? (Bytes{1, 2, 3, 4, 5, 6, 7, 8}) : (Bytes{5, 6, 7, 8}));
    }
}

TEST(Substream, AacAndAdpcmStartOrRefuse) {
    FlvAudio aac = read_flv_audio(fixture("aac.flv"));
    AudioMixer mixer(2, 44100);
    SoundStreamInfo info;
    info.stream_format = SoundFormat{AudioCompression::Aac, 44100, true, true};
    info.codec_config = aac.aac_config;
    auto h = mixer.start_substream(make_substream(aac.payloads), info);
    ASSERT_TRUE(h);
    auto frames = mix_to_end(mixer, *h);
    EXPECT_GE(frames.size(), 44100u);
    std::vector<std::int16_t> mid;
    // Skips the first 4096 frames, so the start of decoding does not disturb the measurement.
    for (std::size_t i = 4096; i < 4096 + 8192; ++i) mid.push_back(frames[i].left);
    // 8192 samples at 44100 Hz tell frequencies about 5.4 Hz apart, hence the tolerance of 6.
    EXPECT_NEAR(peak_frequency(mid, 44100), 1000.0, 6.0);

    info.stream_format.compression = AudioCompression::Adpcm;
    // ADPCM without any data is refused at the start, instead of yielding an instance that ends at
    // once.
    auto none = mixer.start_substream(make_substream({}), info);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().to_string(), "Couldn't decode ADPCM: Invalid ADPCM sound");
    info.stream_format.compression = AudioCompression::Speex;
    EXPECT_EQ(mixer.start_substream(make_substream({{1}}), info).error().to_string(), "Unhandled compression Speex");
}

// An ffmpeg-encoded ADPCM block as a DefineSound, started by a StartSound with
// an in point and two loops, in a movie from the SWF builder read back by the
// SWF reader.
TEST(EventSound, DefineSoundFromAMovieLoopsFromItsInPoint) {
    FlvAudio flv = read_flv_audio(fixture("adpcm_mono.flv"));
    auto ref = read_s16(fixture("adpcm_mono.s16"));
    const Bytes& block = flv.payloads[0];
    std::vector<Frame> frames;  // ffmpeg's frames of the first tag, a whole packet
    for (std::size_t i = 0; i < 4096 && i < ref.size(); ++i) frames.push_back(Frame{ref[i], ref[i]});
    const std::uint32_t count = static_cast<std::uint32_t>(frames.size());

    swfbuild::ByteWriter define;
    define.u16(1).u8(0x1A).u32(count).bytes(block);  // ADPCM, 22 kHz, 16-bit, mono
    swfbuild::ByteWriter start;
    start.u16(1).u8(0x01 | 0x04).u32(2000).u16(2);  // in point at 44.1 kHz frame 2000, two loops
    swfbuild::MovieBuilder movie;
    movie.raw(14, define.data()).raw(15, start.data()).show_frame().end();
    auto buf = swf::read::decompress_swf(movie.build());
    ASSERT_TRUE(buf);

    std::optional<swf::types::Sound> sound;
    std::optional<swf::types::StartSound> start_sound;
    const Bytes& tags = buf->data;
    // Walks the tags like the loop for the streamed movie, but gives the body of the two tags of
    // interest to the SWF reader.
    for (std::size_t pos = 0; pos + 2 <= tags.size();) {
        std::uint16_t h = static_cast<std::uint16_t>(tags[pos] | (tags[pos + 1] << 8));
        std::size_t len = h & 0x3F, at = pos + 2;
        if (len == 0x3F)
            len = tags[at] | (tags[at + 1] << 8) | (tags[at + 2] << 16) | (std::size_t(tags[at + 3]) << 24), at += 4;
        swf::read::Reader r{std::span<const std::uint8_t>(tags).subspan(at, len), 10};
        if (h >> 6 == 14) sound = *r.read_define_sound();
        if (h >> 6 == 15) start_sound = *r.read_start_sound();
        pos = at + len;
    }
    ASSERT_TRUE(sound && start_sound);

    AudioMixer mixer(2, 22050);
    auto handle = mixer.register_sound(*sound);
    ASSERT_TRUE(handle);
    // 4096 frames at 22050 Hz, about 185.8 ms; the in point and the loops belong to an instance
    // and do not change it.
    EXPECT_DOUBLE_EQ(*mixer.get_sound_duration(*handle), count * 1000.0 / 22050);
    auto instance = mixer.start_sound(*handle, start_sound->sound_info);
    ASSERT_TRUE(instance);
    std::vector<Frame> want;
    // The in point of 2000 at 44100 Hz is frame 1000 at 22050 Hz. Both passes begin there, not at
    // 0, so each has 3096 frames and the two together 6192.
    for (int pass = 0; pass < 2; ++pass) want.insert(want.end(), frames.begin() + 1000, frames.end());
    ASSERT_EQ(count, 4096u);
    while (!want.empty() && want.back() == Frame{}) want.pop_back();
    EXPECT_EQ(mix_to_end(mixer, *instance), want);
}

}  // namespace
}  // namespace pennon_core::backend::audio::streams_test
