// Nellymoser, MP3 and AAC against ffmpeg's decoders on streams ffmpeg
// encoded, AAC also by length and pitch, the stream that pulls decoders in
// runs, and the Nellymoser block decoder's own properties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "core/audio/aac.hpp"
#include "core/audio/make_decoder.hpp"
#include "core/audio/mixer.hpp"
#include "core/audio/mp3.hpp"
#include "core/audio/nellymoser.hpp"
#include "core/audio/streams.hpp"
#include "core/audio/tag_reader.hpp"
#include "support.hpp"

namespace pennon_core::backend::audio::codecs_test {
namespace {

using namespace audio_test;
using swf::types::AudioCompression;
using swf::types::SoundFormat;

std::unique_ptr<Cursor> cursor_of(Bytes bytes) {
    return std::make_unique<Cursor>(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
}

constexpr std::uint16_t kFlvRates[4] = {5512, 11025, 22050, 44100};

// ffmpeg fills coefficients that get no bits with a random sign; ours are
// always positive, so the match is close but not bit-near at every rate.
TEST(Nellymoser, MatchesFfmpegAtEveryRate) {
    for (int rate : {44100, 22050, 11025, 16000, 8000}) {
        SCOPED_TRACE(rate);
        FlvAudio flv = read_flv_audio(fixture("nelly_" + std::to_string(rate) + ".flv"));
        SoundFormat format{static_cast<AudioCompression>(flv.format), kFlvRates[flv.rate], false, true};
        auto d = make_decoder(format, cursor_of(flv.joined()));
        ASSERT_TRUE(d);
        EXPECT_EQ((*d)->sample_rate(), rate);
        auto ours = lefts(decode_all(**d));
        auto ref = read_f32(fixture("nelly_" + std::to_string(rate) + ".f32"));
        EXPECT_EQ(ours.size(), flv.joined().size() / 64 * 256 + 256);
        Match m = best_snr(ref, ours, 600, 512, ref.size() - 1024);
        EXPECT_EQ(m.lag, 256);
        EXPECT_GE(m.snr_db, 60.0);
        std::printf("nellymoser %d Hz: %.1f dB against ffmpeg\n", rate, m.snr_db);
    }
}

TEST(Nellymoser, TransformEqualsItsDefinition) {
    std::mt19937 rng(3);
    std::normal_distribution<float> dist(0.0f, 3000.0f);
    for (int round = 0; round < 4; ++round) {
        std::array<float, 128> x;
        for (auto& v : x) v = dist(rng);
        std::array<float, 256> fast, slow;
        nellymoser_decoder::inverse_mdct(x, fast);
        nellymoser_decoder::inverse_mdct_reference(x, slow);
        double err = 0, mag = 0;
        for (int n = 0; n < 256; ++n)
            err = std::max(err, double(std::fabs(fast[n] - slow[n]))), mag = std::max(mag, double(std::fabs(slow[n])));
        EXPECT_LT(err, mag * 2e-6);
    }
}

TEST(Nellymoser, BitCountsStayWithinTheBlock) {
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        std::array<std::int32_t, 128> e{};
        std::int32_t v = 3134 + static_cast<std::int32_t>(rng() % 20000);
        for (int j = 0; j < 124; ++j) {
            if (j == 0 || rng() % 3 == 0) v += static_cast<std::int32_t>(rng() % 24000) - 12000;
            e[j] = v;
        }
        std::array<std::int32_t, 128> bits;
        nellymoser_decoder::bit_allocation(e, bits);
        int sum = 0;
        for (int b : bits) {
            ASSERT_GE(b, 0);
            ASSERT_LE(b, 6);
            sum += b;
        }
        EXPECT_LE(sum, 198);
    }
}

TEST(Nellymoser, BlocksFramesAndSeeks) {
    // 64 zero bytes: 256 silent frames, 256 decoded, the end; 100 bytes the same.
    for (std::size_t len : {64u, 100u}) {
        NellymoserDecoder d(cursor_of(Bytes(len, 0)), 22050);
        auto frames = decode_all(d);
        ASSERT_EQ(frames.size(), 512u);
        for (std::size_t i = 0; i < 256; ++i) ASSERT_EQ(frames[i], Frame{});
    }
    NellymoserDecoder tiny(cursor_of(Bytes(63, 1)), 22050);
    EXPECT_EQ(decode_all(tiny).size(), 256u);

    FlvAudio flv = read_flv_audio(fixture("nelly_22050.flv"));
    Bytes body = flv.joined();
    NellymoserDecoder plain(cursor_of(body), 22050);
    auto all = decode_all(plain);
    // Frame 300 of a new decoder is the 45th sample of the first block.
    NellymoserDecoder fresh(cursor_of(body), 22050);
    fresh.seek_to_sample_frame(300);
    EXPECT_EQ(fresh.next(), all[300]);

    // Seeking straight to a block gives what rewinding and pulling gives, also
    // part way through a block (whose rest plays first after a rewind).
    struct Slow final : SeekableDecoder {
        NellymoserDecoder inner;
        explicit Slow(std::unique_ptr<Cursor> c) : inner(std::move(c), 22050) {}
        std::optional<Frame> next() override { return inner.next(); }
        std::uint8_t num_channels() const override { return 1; }
        std::uint16_t sample_rate() const override { return 22050; }
        void reset() override { inner.reset(); }
    };
    for (std::size_t consumed : std::vector<std::size_t>{0, 100, 256, 700, 5000, all.size()}) {
        for (std::uint32_t target : {0u, 50u, 155u, 156u, 1000u, 1024u, 4000u, 1000000u}) {
            NellymoserDecoder fast(cursor_of(body), 22050);
            Slow slow(cursor_of(body));
            fast.advance_by(consumed);
            slow.advance_by(consumed);
            fast.seek_to_sample_frame(target);
            slow.seek_to_sample_frame(target);
            ASSERT_EQ(decode_all(fast, 3000), decode_all(slow, 3000)) << consumed << " then " << target;
        }
    }
}

TEST(Nellymoser, DecodersOnTwoThreadsAgree) {
    Bytes body = read_flv_audio(fixture("nelly_44100.flv")).joined();
    NellymoserDecoder alone(cursor_of(body), 44100);
    auto want = decode_all(alone);
    std::vector<Frame> a, b;
    std::thread ta([&] {
        NellymoserDecoder d(cursor_of(body), 44100);
        a = decode_all(d);
    });
    std::thread tb([&] {
        NellymoserDecoder d(cursor_of(body), 44100);
        b = decode_all(d);
    });
    ta.join();
    tb.join();
    EXPECT_EQ(a, want);
    EXPECT_EQ(b, want);
}

// Against ffmpeg's 16-bit decode of the same files, sample for sample from
// the first, through either library: MPEG 1 layer III at 128 and 320 kbit/s,
// 2 and 2.5 in FLV as NetStream plays them (a substream of tags), a layer II
// file, and a file with an ID3v2 tag and an Info frame, whose sound is its
// frames without either. Two correct decoders round their sums differently,
// so a sample may be one step apart, and the difference is at least 70 dB
// below the signal. Left to itself, the decoder takes the faster library.
TEST(Mp3, EveryVersionAndLayerMatchesFfmpeg) {
    struct Case {
        const char* file;
        const char* reference;
        std::uint16_t rate;
        std::uint8_t channels;
        mp3::Library faster;
    };
    using mp3::Library;
    for (Case c : {Case{"mp3.flv", "mp3.s16", 44100, 2, Library::Mpg123},
                   Case{"mp3_320.flv", "mp3_320.s16", 44100, 2, Library::Libavcodec},
                   Case{"mp3_mpeg2.flv", "mp3_mpeg2.s16", 22050, 2, Library::Mpg123},
                   Case{"mp3_mpeg25.flv", "mp3_mpeg25.s16", 11025, 1, Library::Libavcodec},
                   Case{"layer2.mp2", "layer2.s16", 44100, 1, Library::Mpg123},
                   Case{"tagged.mp3", "tagged.s16", 44100, 2, Library::Mpg123}})
        for (std::optional<Library> library :
             {std::optional<Library>{}, std::optional{Library::Mpg123}, std::optional{Library::Libavcodec}}) {
            SCOPED_TRACE(std::string(c.file) + (!library                      ? " (faster)"
                                                : *library == Library::Mpg123 ? " (libmpg123)"
                                                                              : " (libavcodec)"));
            const std::string name = c.file;
            std::unique_ptr<ByteSource> source;
            if (name.ends_with(".flv")) {
                FlvAudio flv = read_flv_audio(fixture(name));
                source =
                    std::make_unique<SubstreamTagReader>(make_substream(flv.payloads), AudioCompression::Mp3, true);
            } else {
                source = cursor_of(read_file(fixture(name)));
            }
            auto made = Mp3Decoder::make(std::move(source), library);
            ASSERT_TRUE(made);
            Mp3Decoder& d = **made;
            EXPECT_EQ(d.library(), library.value_or(c.faster));
            EXPECT_EQ(d.sample_rate(), c.rate);
            EXPECT_EQ(d.num_channels(), c.channels);
            const auto frames = decode_all(d);
            const auto ref = read_s16(fixture(c.reference));
            ASSERT_EQ(frames.size() * c.channels, ref.size());
            double signal = 0, noise = 0;
            int furthest = 0;
            for (std::size_t i = 0; i < frames.size(); ++i)
                for (auto [ours, theirs] : {std::pair{frames[i].left, ref[i * c.channels]},
                                            std::pair{frames[i].right, ref[i * c.channels + c.channels - 1]}}) {
                    const int e = ours - theirs;
                    signal += double(theirs) * theirs;
                    noise += double(e) * e;
                    furthest = std::max(furthest, std::abs(e));
                }
            const double snr_db = noise == 0 ? 300.0 : 10.0 * std::log10(signal / noise);
            std::printf("%s through %s: %.1f dB against ffmpeg, samples at most %d apart\n", c.file,
                        d.library() == Library::Mpg123 ? "libmpg123" : "libavcodec", snr_db, furthest);
            EXPECT_GE(snr_db, 70.0);
            EXPECT_LE(furthest, 1);
        }
    // A stream in FLV, as a movie's stream sound or NetStream makes its
    // decoder, plays through the faster library too.
    FlvAudio loud = read_flv_audio(fixture("mp3_320.flv"));
    auto made =
        make_decoder(SoundFormat{AudioCompression::Mp3, 44100, true, true},
                     std::make_unique<SubstreamTagReader>(make_substream(loud.payloads), AudioCompression::Mp3, true));
    ASSERT_TRUE(made);
    auto* chosen = dynamic_cast<Mp3Decoder*>(made->get());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->library(), mp3::Library::Libavcodec);
    // A loaded file's length counts the frames with sound only.
    AudioMixer mixer(2, 44100);
    auto h = mixer.register_mp3(read_file(fixture("tagged.mp3")));
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ(*mixer.get_sound_duration(*h), double(read_s16(fixture("tagged.s16")).size() / 2) * 1000 / 44100);
}

// A seek restarts the library far enough back that the frame it lands in
// decodes as it does when played through, at every frame size, through
// either library.
TEST(Mp3, SeeksLandOnTheFrameAndResetReplays) {
    for (const char* file : {"mp3.flv", "mp3_320.flv", "mp3_mpeg2.flv", "mp3_mpeg25.flv"})
        for (mp3::Library library : {mp3::Library::Mpg123, mp3::Library::Libavcodec}) {
            SCOPED_TRACE(std::string(file) + (library == mp3::Library::Mpg123 ? " (libmpg123)" : " (libavcodec)"));
            FlvAudio flv = read_flv_audio(fixture(file));
            Bytes body = flv.joined();
            auto plain = Mp3Decoder::make(cursor_of(body), library);
            ASSERT_TRUE(plain);
            auto all = decode_all(**plain);
            (*plain)->reset();
            EXPECT_EQ(decode_all(**plain), all);
            for (std::uint32_t target : {1u, 575u, 1151u, 1152u, 5000u, 20000u, 30001u}) {
                if (target + 4000 > all.size()) continue;
                auto d = Mp3Decoder::make(cursor_of(body), library);
                (*d)->seek_to_sample_frame(target);
                auto rest = decode_all(**d, 4000);
                ASSERT_EQ(rest.size(), 4000u);
                EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.begin() + target)) << target;
            }
            // Back again on the same decoder, and past the end.
            (*plain)->seek_to_sample_frame(3000);
            (*plain)->seek_to_sample_frame(1200);
            EXPECT_EQ((*plain)->next(), all[1200]);
            (*plain)->seek_to_sample_frame(static_cast<std::uint32_t>(all.size()));
            EXPECT_FALSE((*plain)->next());
        }
    // Damage in the middle: the frames before and after it still play.
    for (mp3::Library library : {mp3::Library::Mpg123, mp3::Library::Libavcodec}) {
        Bytes body = read_flv_audio(fixture("mp3.flv")).joined();
        auto whole = Mp3Decoder::make(cursor_of(body), library);
        auto all = decode_all(**whole);
        Bytes damaged = body;
        std::fill(damaged.begin() + static_cast<long>(body.size() / 2),
                  damaged.begin() + static_cast<long>(body.size() / 2 + 300), 0x00);
        auto hurt = Mp3Decoder::make(cursor_of(damaged), library);
        ASSERT_TRUE(hurt);
        auto survived = decode_all(**hurt);
        EXPECT_GT(survived.size(), all.size() * 8 / 10);
        EXPECT_EQ(survived.back(), all.back());
    }
}

TEST(Aac, SubstreamHasTheLengthAndPitch) {
    FlvAudio flv = read_flv_audio(fixture("aac.flv"));
    ASSERT_TRUE(flv.aac_config);
    auto d = AacSubstreamDecoder::make(make_substream(flv.payloads), 44100, true, flv.aac_config);
    ASSERT_TRUE(d);
    auto frames = decode_all(**d);
    EXPECT_EQ((*d)->sample_rate(), 44100);
    EXPECT_EQ((*d)->num_channels(), 2);
    // One second encoded; the codec's one frame of delay at most, plus the last
    // frame's padding.
    EXPECT_GE(frames.size(), 44100u);
    EXPECT_LE(frames.size(), 44100u + 2048u);
    auto left = lefts(frames);
    std::vector<std::int16_t> mid(left.begin() + 4096, left.begin() + 4096 + 8192);
    EXPECT_NEAR(peak_frequency(mid, 44100), 1000.0, 6.0);

    // No chunks: nothing at once. Without a configuration, one from the rate.
    auto empty = AacSubstreamDecoder::make(make_substream({}), 44100, true, std::nullopt);
    ASSERT_TRUE(empty);
    EXPECT_FALSE((*empty)->next());
    std::vector<Bytes> with_junk = flv.payloads;
    with_junk.insert(with_junk.begin(), Bytes{0xFF, 0xFF, 0xFF});
    auto skipping = AacSubstreamDecoder::make(make_substream(with_junk), 44100, true, std::nullopt);
    ASSERT_TRUE(skipping);
    EXPECT_EQ(decode_all(**skipping).size(), frames.size());
}

// The same library as ffmpeg's own: every sample equal to ffmpeg's 16-bit
// decode once the encoder's priming frame (1024 samples) is left out. The
// mono stream's configuration says 22050 Hz where its FLV tags say 44100.
TEST(Aac, MatchesFfmpegAfterThePrimingFrame) {
    struct Case {
        const char* name;
        std::uint8_t channels;
        std::uint16_t rate;
    };
    for (Case c : {Case{"aac", 2, 44100}, Case{"aac_mono_22050", 1, 22050}}) {
        SCOPED_TRACE(c.name);
        FlvAudio flv = read_flv_audio(fixture(std::string(c.name) + ".flv"));
        auto d = AacSubstreamDecoder::make(make_substream(flv.payloads), 44100, c.channels == 2, flv.aac_config);
        ASSERT_TRUE(d);
        EXPECT_EQ((*d)->sample_rate(), c.rate);
        EXPECT_EQ((*d)->num_channels(), c.channels);
        auto frames = decode_all(**d);
        auto ref = read_s16(fixture(std::string(c.name) + ".s16"));
        const std::size_t priming = 1024;
        ASSERT_EQ(frames.size() + priming, ref.size() / c.channels);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::size_t at = (i + priming) * c.channels;
            const Frame want{ref[at], ref[at + c.channels - 1]};
            differ += frames[i] != want;
        }
        EXPECT_EQ(differ, 0u);
    }
}

// Six channels of separate tones: centre and surrounds at -3 dB, the low
// frequencies left out, each side scaled so its gains sum to one.
TEST(Aac, SixChannelsMixDownToTwo) {
    FlvAudio flv = read_flv_audio(fixture("aac_51.flv"));
    auto d = AacSubstreamDecoder::make(make_substream(flv.payloads), 44100, true, flv.aac_config);
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)->num_channels(), 2);
    auto frames = decode_all(**d);
    auto ref = read_f32(fixture("aac_51.f32"));  // FL FR FC LFE BL BR
    ASSERT_EQ((frames.size() + 1024) * 6, ref.size());
    const float h = 0.70710678f, norm = 1.0f + 2 * h;
    int worst = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const float* f = &ref[(i + 1024) * 6];
        const float l = (f[0] + h * f[2] + h * f[4]) / norm, r = (f[1] + h * f[2] + h * f[5]) / norm;
        worst = std::max(worst, std::abs(frames[i].left - static_cast<int>(std::lrint(l * 32768))));
        worst = std::max(worst, std::abs(frames[i].right - static_cast<int>(std::lrint(r * 32768))));
    }
    EXPECT_LE(worst, 1);
    // The low-frequency channel's 90 Hz tone is not in the mix.
    auto left = lefts(frames);
    std::vector<std::int16_t> mid(left.begin() + 4096, left.begin() + 4096 + 16384);
    EXPECT_GT(std::abs(peak_frequency(mid, 44100) - 90.0), 50.0);
}

// The mixer's stream takes frames from a decoder in runs: the frames and the
// positions are those of pulling one frame at a time, for the decoders with
// runs of their own and for one that gives a frame per call.
TEST(DecoderStream, RunsGiveTheFramesOfSinglePulls) {
    FlvAudio aac = read_flv_audio(fixture("aac.flv"));
    FlvAudio mp3 = read_flv_audio(fixture("mp3.flv"));
    FlvAudio nelly = read_flv_audio(fixture("nelly_22050.flv"));
    auto make = [&](int which) -> std::unique_ptr<Decoder> {
        if (which == 0)
            return std::move(*AacSubstreamDecoder::make(make_substream(aac.payloads), 44100, true, aac.aac_config));
        if (which == 1) return std::move(*Mp3Decoder::make(cursor_of(mp3.joined())));
        return std::move(
            *make_decoder(SoundFormat{AudioCompression::Nellymoser, 22050, false, true}, cursor_of(nelly.joined())));
    };
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        auto single = make(which);
        const auto want = decode_all(*single);
        ASSERT_GT(want.size(), 10000u);
        DecoderStream stream(make(which));
        std::vector<Frame> got;
        for (;;) {
            const Frame f = stream.next();
            if (stream.is_exhausted()) break;
            got.push_back(f);
            ASSERT_EQ(stream.source_position(), got.size());
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(stream.next(), Frame{});
        EXPECT_TRUE(stream.is_exhausted());
    }
}

using namespace audio_test;

TEST(Mp3, RegisteredFilesAndSkippedFrames) {
    Bytes file = read_flv_audio(fixture("mp3.flv")).joined();
    AudioMixer mixer(2, 44100);
    auto h = mixer.register_mp3(file);
    ASSERT_TRUE(h);
    auto format = *mixer.get_sound_format(*h);
    EXPECT_EQ(format.compression, swf::types::AudioCompression::Mp3);
    EXPECT_EQ(format.sample_rate, 44100);
    EXPECT_TRUE(format.is_stereo);
    EXPECT_NEAR(*mixer.get_sound_duration(*h), 1000.0, 60.0);
    auto bad = mixer.register_mp3(Bytes(500, 0));
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().is<decoders::InvalidMp3>());

    // A DefineSound body starts with its skip count: 1 byte is refused, 2 give no data.
    swf::types::SoundFormat mp3{swf::types::AudioCompression::Mp3, 22050, false, true};
    Bytes one{1}, two{0x80, 0x04};
    EXPECT_FALSE(mixer.register_sound({1, mp3, 0, one}));
    auto empty = mixer.register_sound({1, mp3, 0, two});
    ASSERT_TRUE(empty);
    EXPECT_EQ(*mixer.get_sound_size(*empty), 0u);

    // Skip 1152 frames and start one second in: the decoder lands on frame
    // 1152 + 44100 and positions do not count the skipped frames.
    Bytes body{0x80, 0x04};
    body.insert(body.end(), file.begin(), file.end());
    auto sound = mixer.register_sound(
        {1, swf::types::SoundFormat{swf::types::AudioCompression::Mp3, 44100, true, true}, 40000, body});
    ASSERT_TRUE(sound);
    swf::types::SoundInfo info;
    info.in_sample = 22050;
    auto instance = mixer.start_sound(*sound, info);
    ASSERT_TRUE(instance);
    EXPECT_DOUBLE_EQ(*mixer.get_sound_position(*instance), (22050 + 2) * 1000.0 / 44100);
    std::vector<std::int16_t> buf(2 * 4);
    mixer.proxy().mix(buf);
    auto d = Mp3Decoder::make(cursor_of(file));
    (*d)->advance_by(1152 + 22050);
    auto want = (*d)->next();
    EXPECT_EQ((Frame{buf[0], buf[1]}), *want);
}

}  // namespace
}  // namespace pennon_core::backend::audio::codecs_test
