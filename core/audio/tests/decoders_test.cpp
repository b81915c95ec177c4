// PCM, G.711 and ADPCM exactly as ffmpeg decodes them; the direct seeks give
// what rewinding and pulling gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/audio/adpcm.hpp"
#include "core/audio/frame_buffer.hpp"
#include "core/audio/make_decoder.hpp"
#include "core/audio/pcm.hpp"
#include "core/audio/tag_reader.hpp"
#include "support.hpp"

namespace pennon_core::backend::audio::decoders_test {
namespace {

using namespace audio_test;
using swf::types::AudioCompression;
using swf::types::SoundFormat;

// The vector is moved into shared const storage that the cursor keeps a share in, so callers may
// pass a temporary without keeping it alive.
std::unique_ptr<Cursor> cursor_of(Bytes bytes) {
    return std::make_unique<Cursor>(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
}

// The vector conversion of float frames, planar and interleaved, against the
// one-sample conversion: rounding halves to even, clipping past full scale,
// counts that leave a tail, and taking from part-way through.
TEST(FrameBuffer, ConvertedRunsEqualOneSampleConversion) {
    std::vector<float> left, right, interleaved;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> wide(-1.3f, 1.3f);
    // Dividing by 32768 is exact in float, so the first four values are true halves once scaled
    // back up: 0.5 rounds to 0, 1.5 to 2, -0.5 to 0 and -2.5 to -2. The last four sit on or beyond
    // full scale. The right channel takes each edge with its sign flipped, so both signs are
    // covered and swapped channels would show.
    const float edges[] = {0.5f / 32768, 1.5f / 32768, -0.5f / 32768, -2.5f / 32768, 1.0f, -1.0f, 2.0f, -2.0f};
    for (float e : edges) left.push_back(e), right.push_back(-e);
    // The 8 edges and 93 random values make 101 frames, or 98 when the run starts at frame 3.
    // Neither divides by 4, so a vector loop of 4 or more frames has a remainder to finish one by
    // one. The fixed seed keeps a failure repeatable.
    for (int i = 0; i < 93; ++i) left.push_back(wide(random)), right.push_back(wide(random));
    for (std::size_t i = 0; i < left.size(); ++i) interleaved.push_back(left[i]), interleaved.push_back(right[i]);
    for (bool planar : {true, false}) {
        for (std::size_t from : {0u, 3u}) {
            SCOPED_TRACE(planar ? "planar" : "interleaved");
            FrameBuffer b;
            if (planar) b.refer_planar_stereo(left.data(), right.data(), left.size());
            else b.refer_interleaved_stereo(interleaved.data(), left.size());
            // Frames taken singly move the buffer's position before the bulk take, which must then
            // go on from frame `from` and not from the start.
            for (std::size_t i = 0; i < from; ++i)
                EXPECT_EQ(b.take(), (Frame{float_to_s16(left[i]), float_to_s16(right[i])}));
            // The output is sized to exactly what remains, so the count returned must match it and
            // the buffer must end up empty.
            std::vector<Frame> out(left.size() - from);
            ASSERT_EQ(b.take_into(out), out.size());
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_EQ(out[i], (Frame{float_to_s16(left[from + i]), float_to_s16(right[from + i])})) << from + i;
            EXPECT_TRUE(b.empty());
        }
    }
    // The loops above compare the bulk path only with float_to_s16, so a mistake common to both
    // would pass. These literals pin the one-sample conversion itself.
    EXPECT_EQ(float_to_s16(1.5f / 32768), 2);
    EXPECT_EQ(float_to_s16(-2.5f / 32768), -2);
    EXPECT_EQ(float_to_s16(2.0f), 32767);
}

TEST(G711, EveryByteAsFfmpegExpandsIt) {
    struct Case {
        AudioCompression compression;
        const char* reference;
    };
    for (Case c :
         {Case{AudioCompression::G711ALawPCM, "alaw.s16"}, Case{AudioCompression::G711MuLawPCM, "mulaw.s16"}}) {
        // The format asks for 44100 Hz, yet the decoder must report 8000: the G.711 rate does not
        // follow the format.
        auto d =
            make_decoder(SoundFormat{c.compression, 44100, false, false}, cursor_of(read_file(fixture("g711.bin"))));
        ASSERT_TRUE(d);
        EXPECT_EQ((*d)->sample_rate(), 8000);
        auto frames = decode_all(**d);
        auto ref = read_s16(fixture(c.reference));
        // One byte gives one frame, and the lone channel is copied to both sides. The size checks
        // are fatal because the loop below indexes both vectors up to 255.
        ASSERT_EQ(frames.size(), 256u);
        ASSERT_EQ(ref.size(), 256u);
        for (std::size_t i = 0; i < 256; ++i) {
            EXPECT_EQ(frames[i].left, ref[i]) << compression_name(c.compression) << " byte " << i;
            EXPECT_EQ(frames[i].right, ref[i]);
        }
    }
}

TEST(Pcm, EightAndSixteenBitMapping) {
    struct Case {
        Bytes body;
        bool stereo, sixteen;
        std::vector<Frame> frames;
    };
    // Eight-bit samples are unsigned around 128 and scale by 256: 127 gives (127 - 128) * 256 =
    // -256, and 255 gives 32512. Sixteen-bit samples are signed and little-endian, so 0x34 0x12 is
    // 0x1234. The two stereo bodies end in a partial frame, a lone 128 and the bytes 1, 0, 9,
    // which must be dropped and not padded out.
    std::vector<Case> cases = {
        {{0, 127, 128, 255}, false, false, {{-32768, -32768}, {-256, -256}, {0, 0}, {32512, 32512}}},
        {{0, 255, 128}, true, false, {{-32768, 32512}}},
        {{0x34, 0x12, 0xFF, 0xFF, 1, 0, 9}, true, true, {{0x1234, -1}}},
        {{0x00, 0x80, 0xFF, 0x7F}, false, true, {{-32768, -32768}, {32767, 32767}}},
    };
    for (const auto& c : cases) {
        PcmDecoder d(cursor_of(c.body), c.stereo, 11025, c.sixteen);
        EXPECT_EQ(d.num_channels(), c.stereo ? 2 : 1);
        EXPECT_EQ(decode_all(d), c.frames);
    }
}

TEST(Pcm, SeeksByWholeFrames) {
    Bytes body(100);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i);
    struct Case {
        bool stereo, sixteen;
        // Ten times the channel count times the bytes per sample: 16-bit stereo has 4 bytes a
        // frame, so frame 10 starts at byte 40.
        std::size_t byte_of_frame_10;
    };
    for (Case c : {Case{true, false, 20}, Case{true, true, 40}, Case{false, true, 20}, Case{false, false, 10}}) {
        PcmDecoder d(cursor_of(body), c.stereo, 5512, c.sixteen);
        d.seek_to_sample_frame(10);
        // The reference decoder starts on a body already cut at the expected byte, so its first
        // frame is what the seek must land on. Since each byte holds its own index, a wrong offset
        // gives a different frame.
        PcmDecoder e(cursor_of(Bytes(body.begin() + static_cast<long>(c.byte_of_frame_10), body.end())), c.stereo, 5512,
                     c.sixteen);
        EXPECT_EQ(d.next(), e.next());
        // Even at one byte a frame the body has only 100 frames, so this target is past the end.
        // The seek itself must be harmless and the next pull must yield nothing.
        d.seek_to_sample_frame(1000);
        EXPECT_FALSE(d.next());
    }
    G711Decoder g(cursor_of(body), G711Decoder::Law::A);
    g.seek_to_sample_frame(10);
    // G.711 takes one byte a frame, so frame 10 is byte 10, whose value is also 10.
    EXPECT_EQ(g.next()->left, alaw_to_linear(10));
}

TEST(MakeDecoder, ChoosesByCompression) {
    struct Case {
        AudioCompression compression;
        bool ok;
        std::uint16_t rate;
    };
    // The 8 and 16 kHz Nellymoser kinds carry their own rate and override the format's 22050,
    // while plain Nellymoser and PCM keep it. Unhandled kinds come back as an error value that
    // names the compression.
    for (Case c :
         {Case{AudioCompression::UncompressedUnknownEndian, true, 22050},
          Case{AudioCompression::Nellymoser8Khz, true, 8000}, Case{AudioCompression::Nellymoser16Khz, true, 16000},
          Case{AudioCompression::Nellymoser, true, 22050}, Case{AudioCompression::Aac, false, 0},
          Case{AudioCompression::Speex, false, 0}}) {
        auto d = make_decoder(SoundFormat{c.compression, 22050, false, true}, cursor_of(Bytes(64)));
        ASSERT_EQ(d.has_value(), c.ok) << compression_name(c.compression);
        if (c.ok) EXPECT_EQ((*d)->sample_rate(), c.rate);
        else EXPECT_EQ(d.error().to_string(), std::string("Unhandled compression ") + compression_name(c.compression));
    }
    // ADPCM reads its code size while being made, so an empty body fails here and not at the first
    // pull. The message shows the decoder's own error wrapped by make_decoder's.
    auto empty_adpcm = make_decoder(SoundFormat{AudioCompression::Adpcm, 22050, false, true}, cursor_of({}));
    ASSERT_FALSE(empty_adpcm);
    EXPECT_EQ(empty_adpcm.error().to_string(), "Couldn't decode ADPCM: Invalid ADPCM sound");
    // An MP3 frame header opens with eleven set bits, which a run of 0x11 never contains, so there
    // is no frame to find.
    auto not_mp3 = make_decoder(SoundFormat{AudioCompression::Mp3, 22050, false, true}, cursor_of(Bytes(300, 0x11)));
    ASSERT_FALSE(not_mp3);
    EXPECT_TRUE(not_mp3.error().is<decoders::InvalidMp3>());
}

// A source that is no cursor and hands out at most 3 bytes a read.
class Trickle final : public ByteSource {
public:
    explicit Trickle(Bytes bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(std::span<std::uint8_t> dest) override {
        // pos_ never passes the size, so the subtraction cannot wrap. Once the bytes run out n is
        // 0, which is how the reader learns of the end.
        std::size_t n = std::min({dest.size(), bytes_.size() - pos_, std::size_t{3}});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, dest.begin());
        pos_ += n;
        return n;
    }

private:
    Bytes bytes_;
    std::size_t pos_ = 0;
};

// Our frames of each tag against ffmpeg's, frame for frame: every packet
// begins with its header sample.
void expect_adpcm_matches_ffmpeg(const std::string& name) {
    SCOPED_TRACE(name);
    FlvAudio flv = read_flv_audio(fixture(name + ".flv"));
    auto ref = read_s16(fixture(name + ".s16"));
    const std::size_t ch = flv.stereo ? 2 : 1;
    std::size_t at = 0;  // in samples of ref
    std::vector<Frame> expected_all;
    for (const auto& payload : flv.payloads) {
        // Each payload is a complete ADPCM body with its own code size and header, so it gets a
        // fresh decoder and no state carries over from the tag before.
        auto d = AdpcmDecoder::make(cursor_of(payload), flv.stereo, 22050);
        ASSERT_TRUE(d);
        auto ours = decode_all(**d);
        auto trickled = AdpcmDecoder::make(std::make_unique<Trickle>(payload), flv.stereo, 22050);
        ASSERT_TRUE(trickled);
        // A short read is not the end of the data. A decoder that took it for one would lose
        // frames here.
        EXPECT_EQ(decode_all(**trickled), ours) << "read a few bytes at a time";
        for (std::size_t i = 0; i < ours.size(); ++i) {
            ASSERT_LT(at + ch - 1, ref.size());
            // With one channel both indices name the same sample, matching the decoder's copy of
            // mono to both sides. With two they are the left and right of an interleaved pair.
            Frame want{ref[at], ref[at + ch - 1]};
            ASSERT_EQ(ours[i], want) << "frame " << i;
            at += ch;
            expected_all.push_back(want);
        }
    }
    EXPECT_EQ(at, ref.size()) << "ffmpeg decoded frames we did not";
    // The same through the block decoder over a substream.
    auto blocks = AdpcmBlockDecoder::make(
        std::make_unique<SubstreamTagReader>(make_substream(flv.payloads), AudioCompression::Adpcm, false), flv.stereo,
        22050);
    ASSERT_TRUE(blocks);
    // The joined stream must give the per-tag frames end to end, with nothing lost, repeated or
    // carried over where one tag meets the next.
    EXPECT_EQ(decode_all(**blocks), expected_all);
}

TEST(Adpcm, FfmpegEncodedStreamsExact) {
    for (const char* name : {"adpcm_mono", "adpcm_stereo"}) expect_adpcm_matches_ffmpeg(name);
}

TEST(Adpcm, EveryCodeSizeExact) {
    for (int bits = 2; bits <= 5; ++bits)
        for (const char* layout : {"mono", "stereo"})
            expect_adpcm_matches_ffmpeg("adpcm_crafted_" + std::to_string(bits) + "bit_" + layout);
}

TEST(Adpcm, FirstFrameAndClamps) {
    // Code size 4 bits, sample 1000, index 0, code 0111: the header sample,
    // then 1000 + 0 + 1 + 3 + 7.
    auto bits = [](std::vector<std::pair<int, std::uint32_t>> fields) {
        // Packs (width, value) fields with the highest bit first and fills the last byte with
        // zeros at its low end. A leftover 0111 becomes 0x70, so the padding may itself read as
        // further codes.
        Bytes out;
        std::uint64_t acc = 0;
        int n = 0;
        for (auto [w, v] : fields) {
            for (int i = w - 1; i >= 0; --i) {
                acc = (acc << 1) | ((v >> i) & 1);
                if (++n == 8) out.push_back(static_cast<std::uint8_t>(acc)), acc = 0, n = 0;
            }
        }
        if (n) out.push_back(static_cast<std::uint8_t>(acc << (8 - n)));
        return out;
    };
    // A size field of 2 means 4-bit codes. The step at index 0 is 7, and code 0111 adds 7 >> 3, 7
    // >> 2, 7 >> 1 and 7, that is 0 + 1 + 3 + 7 = 11.
    auto d = AdpcmDecoder::make(cursor_of(bits({{2, 2}, {16, 1000}, {6, 0}, {4, 0b0111}})), false, 5512);
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)->next(), (Frame{1000, 1000}));
    EXPECT_EQ((*d)->next(), (Frame{1011, 1011}));
    // The byte's last 4 bits are one more code, 0 at step 16: + 2.
    EXPECT_EQ((*d)->next(), (Frame{1013, 1013}));
    EXPECT_FALSE((*d)->next());

    auto low = AdpcmDecoder::make(
        cursor_of(bits({{2, 3}, {16, static_cast<std::uint32_t>(-32760) & 0xFFFF}, {6, 63}, {5, 0b11111}})), false,
        5512);
    // Index 63 is the largest its 6-bit field can hold, so the step is far wider than the 8 left
    // above -32768 and the sum must clamp, not wrap. The 29 bits used leave 3 of padding, too few
    // for another 5-bit code.
    EXPECT_EQ((*low)->next(), (Frame{-32760, -32760}));
    EXPECT_EQ((*low)->next(), (Frame{-32768, -32768}));
    auto high = AdpcmDecoder::make(cursor_of(bits({{2, 3}, {16, 32767}, {6, 63}, {5, 0b01111}})), false, 5512);
    EXPECT_EQ((*high)->next(), (Frame{32767, 32767}));
    EXPECT_EQ((*high)->next(), (Frame{32767, 32767}));
    // A stereo body that ends after the left code yields nothing for that frame.
    auto half = AdpcmDecoder::make(cursor_of(bits({{2, 0}, {16, 5}, {6, 0}, {16, 7}, {6, 0}, {2, 1}})), true, 5512);
    // The fields fill 48 bits, exactly 6 bytes, so no padding can stand in for the missing right
    // code.
    EXPECT_EQ((*half)->next(), (Frame{5, 7}));
    EXPECT_FALSE((*half)->next());
    // Nor does a header whose right half is cut.
    auto half_header = AdpcmDecoder::make(cursor_of(bits({{2, 0}, {16, 5}, {6, 0}, {16, 7}})), true, 5512);
    EXPECT_FALSE((*half_header)->next());
    // One byte is enough for the code size, so making the decoder succeeds; it is the cut header
    // that yields no frame.
    auto one_byte = AdpcmDecoder::make(cursor_of({0x80}), false, 5512);
    ASSERT_TRUE(one_byte);
    EXPECT_FALSE((*one_byte)->next());
}

TEST(Adpcm, DirectSeekEqualsRewindAndPull) {
    std::mt19937 rng(7);
    for (std::uint8_t size_code = 0; size_code < 4; ++size_code) {
        for (bool stereo : {false, true}) {
            Bytes body(9000);
            for (auto& b : body) b = static_cast<std::uint8_t>(rng());
            // The top two bits choose the code size, so they are forced while the other six stay
            // random.
            body[0] = static_cast<std::uint8_t>((size_code << 6) | (body[0] & 0x3F));
            auto plain = AdpcmDecoder::make(cursor_of(body), stereo, 44100);
            auto all = decode_all(**plain);
            // Targets sit on and beside multiples of 4096, where a new packet header restarts the
            // predictor. Long codes give fewer frames, under 7200 for 5-bit stereo, so some
            // targets also fall past the end.
            for (std::uint32_t target :
                 {0u, 1u, 4095u, 4096u, 4097u, 5000u, 8191u, 8192u, 12000u, static_cast<std::uint32_t>(all.size()) - 1,
                  static_cast<std::uint32_t>(all.size()) + 5}) {
                // One frame is pulled first so that the seek starts from a used decoder; target 0
                // then proves that it can go back.
                auto d = AdpcmDecoder::make(cursor_of(body), stereo, 44100);
                (*d)->next();
                (*d)->seek_to_sample_frame(target);
                auto rest = decode_all(**d);
                // The clamp keeps the iterator within the vector; past the end the wanted
                // remainder is empty.
                std::vector<Frame> want(all.begin() + std::min<std::size_t>(target, all.size()), all.end());
                EXPECT_EQ(rest, want) << "code size " << int(size_code) << " stereo " << stereo << " frame " << target;
            }
        }
    }
}

TEST(Adpcm, SilentBlocks) {
    struct Case {
        Bytes block;
        bool stereo, silent;
    };
    // A zero code at index 0 adds 7 >> 3 = 0, so the sample never leaves zero.
    Bytes zero_codes(40, 0);
    zero_codes[0] = 0x80;  // 4-bit codes, sample 0, index 0, codes 0
    Bytes loud = zero_codes;
    // The sample fills bits 2 to 17 of the block, so 0x40 in byte 2 is its lowest bit: a sample of
    // 1 is already not silent.
    loud[2] = 0x40;  // sample bit set
    // All-zero bytes are not enough: 3 mono bytes hold just the 24-bit header with no codes, and 5
    // stereo bytes are short of the 46 bits two headers need. Both must be reported as not silent.
    std::vector<Case> cases = {{{0, 0, 0}, false, false},
                               {zero_codes, false, true},
                               {loud, false, false},
                               {Bytes(5, 0), true, false},
                               {zero_codes, true, true}};
    for (const auto& c : cases) EXPECT_EQ(adpcm_block_is_silent(c.block, c.stereo), c.silent);
}

}  // namespace
}  // namespace pennon_core::backend::audio::decoders_test
