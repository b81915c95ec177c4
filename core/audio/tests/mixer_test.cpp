// The mixer against an independent model of resampling, envelopes, loops and
// the mix arithmetic; the mix callback's output layout, peaks and history;
// transforms; and the mended faults.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/log_writer.hpp"
#include "core/audio/mixer.hpp"
#include "core/audio/transform.hpp"
#include "support.hpp"

namespace pennon_core::backend::audio::mixer_test {
namespace {

using namespace audio_test;
using swf::types::AudioCompression;
using swf::types::SoundEnvelopePoint;
using swf::types::SoundFormat;
using swf::types::SoundInfo;

// Holds the same samples twice: as frames to compare with, and as the bytes a sound definition
// carries, so a test can feed one to the mixer and check its output against the other.
struct PcmSound {
    std::vector<Frame> frames;
    Bytes body;
};

// Fills both forms in one pass, four bytes to a frame. The standard fixes the sequence this
// generator yields for a seed, so a failing case fails the same way on the next run.
PcmSound random_pcm(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    PcmSound s;
    for (std::size_t i = 0; i < n; ++i) {
        // The remainder lies in 0 to 59999 and the subtraction is unsigned, so a remainder of 0
        // wraps; the cast to 16 bits brings it back as -30000. The braces also fix the order of
        // the two draws, left before right.
        Frame f{static_cast<std::int16_t>(rng() % 60000 - 30000), static_cast<std::int16_t>(rng() % 60000 - 30000)};
        s.frames.push_back(f);
        for (std::int16_t v : {f.left, f.right}) {
            // Low byte first, left sample before right: a sample of -2 is stored as FE FF.
            s.body.push_back(static_cast<std::uint8_t>(v & 0xFF));
            s.body.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
    }
    return s;
}

swf::types::Sound define_sound(const Bytes& body, SoundFormat format, std::uint32_t frames) {
    swf::types::Sound s;
    s.id = 1;
    s.format = format;
    // The frame count is the caller's word and is not checked against the length of the body.
    s.num_samples = frames;
    s.data = body;
    return s;
}

// Mixes in buffers of varied sizes until the instance is gone; the frames
// mixed before it ended.
std::vector<Frame> play_out(AudioMixer& mixer, SoundInstanceHandle h, std::size_t channels = 2) {
    AudioMixerProxy proxy = mixer.proxy();
    std::vector<Frame> out;
    // The uneven sizes, a single frame among them, put buffer ends at odd places in the sound, so
    // the position, the envelope and the loops must carry over from one call to the next.
    std::size_t sizes[] = {512, 37, 1024, 1, 300};
    for (std::size_t call = 0; mixer.is_sound_playing(h); ++call) {
        // The non-zero fill makes a sample the mixer fails to write show up as a difference from
        // the model.
        std::vector<std::int16_t> buf(sizes[call % 5] * channels, 123);
        proxy.mix(buf);
        // Takes the first two channels of a frame and so needs at least two of them.
        for (std::size_t i = 0; i < buf.size(); i += channels) out.push_back(Frame{buf[i], buf[i + 1]});
        // Trimming also removes silent frames that belong to the sound itself, so a caller must
        // trim the expected frames in the same way before it compares.
        if (!mixer.is_sound_playing(h)) {
            // The frames after the end are silent; drop them.
            while (!out.empty() && out.back() == Frame{}) out.pop_back();
        }
        // Keeps an instance that does not end from hanging the test; by then about 37 million
        // frames have been mixed.
        if (call > 100000) break;
    }
    return out;
}

// The model, written from the description of the behaviour rather than from
// the streams: the source frames played, interpolated, enveloped and mixed.
std::vector<Frame> model(const std::vector<Frame>& src, std::uint32_t rate, std::uint32_t out_rate,
                         const SoundInfo& info, float gain) {
    // In and out points count frames at 44100 Hz, whatever the sound's rate. At 5512 Hz the ratio
    // is about 8.0007, so an in point of 4000 falls on source frame 499 (499.95 cut down), and an
    // out point of 30000 on 3749, past the 3000 frames of the test sound.
    double r = 44100.0 / rate;
    std::size_t n = src.size();
    std::size_t start = info.in_sample ? static_cast<std::size_t>(*info.in_sample / r) : 0;
    std::size_t end = info.out_sample ? static_cast<std::size_t>(*info.out_sample / r) : n;
    std::vector<Frame> played;
    for (int pass = 0; pass < info.num_loops; ++pass)
        for (std::size_t i = start; i <= end && i < n; ++i) played.push_back(src[i]);
    // An end point inside the data ends the sound as its last frame is taken;
    // the data running out ends it one pull later.
    std::size_t pulls_to_exhaust = played.size() + (end < n ? 0 : 1);
    // With no loops the source counts as finished before the first pull, so what comes out is the
    // silent frames made before the position first reaches 1.
    if (info.num_loops == 0) pulls_to_exhaust = 0;

    std::size_t pulled = 0;
    // Goes on counting past the end and hands out silence there; the end test below depends on
    // that count.
    auto pull = [&]() -> Frame {
        Frame f = pulled < played.size() ? played[pulled] : Frame{};
        ++pulled;
        return f;
    };
    // Two frames are read before any output, since interpolation needs the frame on either side of
    // the position. The declarators run in order, so f0 gets the earlier one.
    Frame f0 = pull(), f1 = pull();
    // The position is the fraction of the way from f0 to f1, and the ratio is the source frames
    // per output frame: 11025 Hz to 44100 Hz gives 0.25, four output frames for one source frame.
    double pos = 0, ratio = static_cast<double>(rate) / out_rate;

    std::vector<std::pair<double, double>> env;  // (output frame, volume) pairs per channel below
    std::vector<SoundEnvelopePoint> points;
    if (info.envelope) points = *info.envelope;
    // Volume of one channel at output frame k. A missing envelope and an empty one both leave the
    // sound at full volume.
    auto amp = [&](std::size_t k, bool right) -> float {
        if (!info.envelope) return 1.0f;
        if (points.empty()) return 1.0f;
        // Moves a point from 44100 Hz to the output rate and drops the fraction. At 11025 Hz the
        // points 1000 and 1001 both land on frame 250.
        auto s = [&](std::size_t i) {
            return static_cast<double>(
                static_cast<std::uint32_t>(points[i].sample * static_cast<double>(out_rate) / 44100.0));
        };
        auto v = [&](std::size_t i) {
            return static_cast<double>(right ? points[i].right_volume : points[i].left_volume);
        };
        // The first volume holds from the start of the sound up to the first point.
        if (k <= s(0)) return static_cast<float>(v(0));
        // Linear between points: halfway from 0 to 21768 in the 48000 Hz case, the left volume is
        // 0.5 and the right one 0.625. Two points on the same frame do not divide by zero, because
        // a k that passes this test would have passed the one for the earlier point and returned
        // there.
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            if (k <= s(i + 1)) return static_cast<float>(v(i) + (k - s(i)) / (s(i + 1) - s(i)) * (v(i + 1) - v(i)));
        // The last volume holds to the end, so an envelope of one point is a constant volume.
        return static_cast<float>(v(points.size() - 1));
    };
    // Cuts toward zero rather than rounding: 500.5 becomes 500 and -1.5 becomes -1. Values past
    // the 16-bit range stop at its ends.
    auto clamp16 = [](double x) -> std::int32_t {
        return x <= -32768 ? -32768 : x >= 32767 ? 32767 : static_cast<std::int32_t>(x);
    };

    std::vector<Frame> out;
    for (std::size_t k = 0;; ++k) {
        // Tested before the next pull, so the output frames that lie between the last two source
        // frames are still made. At equal rates, 3000 frames with 3001 pulls stop at k = 3000,
        // which gives 3000 output frames.
        if (pos >= 1 && pulled >= pulls_to_exhaust) break;
        while (pos >= 1) f0 = f1, f1 = pull(), pos -= 1;
        // The weight is taken before the position moves on; the first output frame is thus exactly
        // the first source frame.
        double t = pos;
        pos += ratio;
        std::int32_t ch[2];
        for (int c = 0; c < 2; ++c) {
            double x0 = (c ? f0.right : f0.left) / 32768.0, x1 = (c ? f1.right : f1.left) / 32768.0;
            // The result returns to a whole 16-bit value after this stage and after the ones
            // below. Folding the stages into one product would drop those cuts and could differ by
            // one from the mixer, which the exact comparison would report.
            std::int32_t s = clamp16(((x1 - x0) * t + x0) * 32768.0);
            if (info.envelope) s = clamp16(s / 32768.0f * amp(k, c) * 32768.0f);
            // identity matrix, then the volume curve
            std::int32_t m = clamp16((s / 32768.0f) * 1.0f * 32768.0f);
            ch[c] = clamp16(m / 32768.0f * gain * 32768.0f);
        }
        out.push_back(Frame{static_cast<std::int16_t>(ch[0]), static_cast<std::int16_t>(ch[1])});
        // Stops the model if its end condition is not met.
        if (out.size() > 10'000'000) break;
    }
    return out;
}

TEST(Mixer, EventSoundsEqualTheModel) {
    struct Case {
        std::uint16_t rate;
        std::uint32_t out_rate;
        // Both points count frames at 44100 Hz, not at the rate of the case.
        std::optional<std::uint32_t> in, out;
        std::uint16_t loops;
        std::optional<std::vector<SoundEnvelopePoint>> envelope;
    };
    using E = std::vector<SoundEnvelopePoint>;
    // The rows cover equal rates, whole and broken ratios up and down, in points, out points
    // beyond the data, repeats, zero loops, and envelopes with no point, one point and several. An
    // empty list in the last column means no envelope, while E{} is an envelope without points;
    // the two must sound alike.
    std::vector<Case> cases = {
        {44100, 44100, {}, {}, 1, {}},
        {11025, 44100, {}, {}, 1, {}},
        {22050, 44100, {}, {}, 3, {}},
        {5512, 44100, 4000, 30000, 2, {}},
        {22050, 48000, 1000, {}, 1, E{{0, 0.0f, 1.0f}, {20000, 1.0f, 0.25f}, {60000, 0.5f, 0.5f}}},
        {44100, 22050, {}, 9000, 4, E{{500, 0.3f, 0.9f}}},
        {11025, 44100, {}, {}, 2, E{}},
        {22050, 44100, 2000, 5000, 0, {}},
        {22050, 11025, {}, 1000000, 1, E{{1000, 1.0f, 1.0f}, {1001, 0.0f, 0.0f}}},
    };
    // One sound serves all cases; the rate it is registered with differs from case to case.
    PcmSound src = random_pcm(3000, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz to " << c.out_rate << ", loops " << c.loops);
        AudioMixer mixer(2, c.out_rate);
        auto sound = mixer.register_sound(
            define_sound(src.body, SoundFormat{AudioCompression::Uncompressed, c.rate, true, true}, 3000));
        ASSERT_TRUE(sound);
        SoundInfo info;
        info.in_sample = c.in;
        info.out_sample = c.out;
        info.num_loops = c.loops;
        info.envelope = c.envelope;
        auto h = mixer.start_sound(*sound, info);
        ASSERT_TRUE(h);
        auto got = play_out(mixer, *h);
        // The mixer's volume is left as constructed, so this also expects a new mixer to play at
        // volume 1.
        auto want = model(src.frames, c.rate, c.out_rate, info, volume_gain(1.0f));
        while (!want.empty() && want.back() == Frame{}) want.pop_back();
        // Length first: a sound that ends a frame early or late is reported as such and not as a
        // long list of differing frames.
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got, want);
    }
}

TEST(Mixer, PositionsAndTheEnd) {
    PcmSound src = random_pcm(1000, 9);
    AudioMixer mixer(2, 44100);
    auto sound = *mixer.register_sound(
        define_sound(src.body, SoundFormat{AudioCompression::Uncompressed, 44100, true, true}, 1000));
    EXPECT_DOUBLE_EQ(*mixer.get_sound_duration(sound), 1000 * 1000.0 / 44100);
    // 1000 stereo frames of 16 bits take four bytes each.
    EXPECT_EQ(*mixer.get_sound_size(sound), 4000u);
    auto h = *mixer.start_sound(sound, SoundInfo{});
    EXPECT_DOUBLE_EQ(*mixer.get_sound_position(h), 2 * 1000.0 / 44100);  // two frames read ahead
    auto proxy = mixer.proxy();
    std::vector<std::int16_t> buf(2 * 998);
    proxy.mix(buf);
    // The first of the 998 output frames uses the two frames already read, and the other 997 pull
    // one each: 2 + 997 = 999.
    EXPECT_DOUBLE_EQ(*mixer.get_sound_position(h), 999 * 1000.0 / 44100);  // one frame ahead of what is heard
    EXPECT_EQ(buf[2 * 997], src.frames[997].left);
    std::vector<std::int16_t> last(2 * 4, 99);
    proxy.mix(last);
    // Frames 998 and 999 play; the converter then reads past the end and stops.
    EXPECT_EQ(last[0], src.frames[998].left);
    EXPECT_EQ(last[2], src.frames[999].left);
    // Index 4 is the left sample of the third frame; the zero replaces the 99 put there
    // beforehand.
    EXPECT_EQ(last[4], 0);
    // An ended instance has no position at all, rather than its last one.
    EXPECT_FALSE(mixer.get_sound_position(h));
    // Stopping an instance that has already ended, even twice, must be harmless.
    mixer.stop_sound(h);
    mixer.stop_sound(h);

    // With an in point: the skipped frames do not count.
    SoundInfo info;
    info.in_sample = 441;
    auto h2 = *mixer.start_sound(sound, info);
    // Position counts from the start of the data and not from the in point: 441 + 2 frames, about
    // 10.05 ms.
    EXPECT_DOUBLE_EQ(*mixer.get_sound_position(h2), (441 + 2) * 1000.0 / 44100);
    // Unregistering ends the use of the sound's handle, while an instance started earlier plays
    // on.
    mixer.unregister_sound(sound);
    EXPECT_TRUE(mixer.is_sound_playing(h2));
    EXPECT_FALSE(mixer.get_sound_duration(sound));
    EXPECT_FALSE(mixer.start_sound(sound, SoundInfo{}));
    EXPECT_EQ(mixer.start_sound(sound, SoundInfo{}).error().to_string(), "The sound was unregistered");
}

// A sound that plays one frame, over and over.
SoundInstanceHandle start_constant(AudioMixer& mixer, Frame f, std::optional<MixTransform> t = std::nullopt) {
    PcmSound s;
    // 100000 frames last over two seconds at 44100 Hz, far beyond the few buffers the callers mix,
    // so the sound cannot end under them.
    for (int i = 0; i < 100000; ++i)
        for (std::int16_t v : {f.left, f.right})
            s.body.push_back(static_cast<std::uint8_t>(v & 0xFF)),
                s.body.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    auto sound = *mixer.register_sound(
        define_sound(s.body, SoundFormat{AudioCompression::Uncompressed, 44100, true, true}, 100000));
    return *mixer.start_sound_transformed(sound, SoundInfo{}, t);
}

// Covers a lone sound, a sum past either end of the range, swapped channels, the volume curve and
// extreme gains.
TEST(Mix, Arithmetic) {
    struct Case {
        std::vector<Frame> sounds;
        float volume;
        MixTransform transform;
        Frame out;
    };
    MixTransform id;
    MixTransform swap{0.0f, 1.0f, 1.0f, 0.0f};
    // At volume 0.5 the gain is 0.1, so 1000 becomes 100. Two sounds of 30000 add up to 60000 and
    // stop at 32767. A gain that is not a number silences its own path and leaves the other
    // channel alone.
    std::vector<Case> cases = {
        {{{1000, -1000}}, 1.0f, id, {1000, -1000}},
        {{{1000, -1000}}, 0.5f, id, {100, -100}},
        {{{30000, 30000}, {30000, 30000}}, 1.0f, id, {32767, 32767}},
        {{{-30000, -30000}, {-30000, -30000}}, 1.0f, id, {-32768, -32768}},
        {{{1000, -2000}}, 1.0f, swap, {-2000, 1000}},
        {{{1000, -1000}}, 0.0f, id, {0, 0}},
        // Far beyond full scale: held at four times.
        {{{1000, 1000}}, 1.0f, MixTransform{100000.0f, 0.0f, 0.0f, -100000.0f}, {4000, -4000}},
        {{{1000, 1000}}, 1.0f, MixTransform{NAN, 0.0f, 0.0f, 1.0f}, {0, 1000}},
    };
    for (const auto& c : cases) {
        // A fresh mixer for each row, so that no instance, volume or transform carries over into
        // the next.
        AudioMixer mixer(2, 44100);
        mixer.set_volume(c.volume);
        EXPECT_EQ(mixer.volume(), c.volume);
        for (Frame f : c.sounds) {
            auto h = start_constant(mixer, f);
            mixer.set_sound_transform(h, c.transform);
        }
        std::vector<std::int16_t> buf(8);
        mixer.proxy().mix(buf);
        for (int i = 0; i < 4; ++i) EXPECT_EQ((Frame{buf[2 * i], buf[2 * i + 1]}), c.out) << c.volume;
    }
    // The curve is not linear: a quarter of the volume gives a quarter of the 0.1 that half gives,
    // and three quarters give 0.325 rather than the 0.55 of a straight line.
    EXPECT_FLOAT_EQ(volume_gain(0.25f), 0.025f);
    EXPECT_FLOAT_EQ(volume_gain(0.75f), 0.325f);
}

TEST(Mix, ChannelLayoutsAndTails) {
    struct Case {
        std::uint8_t channels;
        std::size_t samples;
        std::vector<std::int16_t> want;
    };
    // Mono takes the left sample and not the average, which would be 200. Six channels carry the
    // sound in the first two and silence in the rest. Samples left over after the last whole frame
    // are zeroed too, replacing the fill of 555.
    std::vector<Case> cases = {
        {1, 3, {700, 700, 700}},
        {2, 5, {700, -300, 700, -300, 0}},
        {6, 13, {700, -300, 0, 0, 0, 0, 700, -300, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        AudioMixer mixer(c.channels, 44100);
        start_constant(mixer, {700, -300});
        std::vector<std::int16_t> buf(c.samples, 555);
        mixer.proxy().mix(buf);
        EXPECT_EQ(buf, c.want) << int(c.channels);
    }
    // 1025 samples on stereo: 512 frames, the odd sample silent.
    AudioMixer mixer(2, 44100);
    start_constant(mixer, {700, -300});
    std::vector<std::int16_t> buf(1025, 555);
    mixer.proxy().mix(buf);
    EXPECT_EQ(buf[1022], 700);
    EXPECT_EQ(buf[1023], -300);
    EXPECT_EQ(buf[1024], 0);
}

TEST(Mix, AFloatBufferTakesTheSameMixWithTheSixteenBitRangeAsOne) {
    struct Case {
        std::uint8_t channels;
        std::size_t samples;
        Frame sound;
        float volume;
    };
    const Case cases[] = {
        {2, 8, {1000, -1000}, 1.0f}, {2, 8, {30000, -32768}, 1.0f}, {2, 7, {1234, 77}, 0.5f},
        {1, 3, {-5, 5}, 1.0f},       {6, 13, {700, -300}, 0.8f},
    };
    for (const auto& c : cases) {
        // Two mixers set up alike, because mixing moves the sounds on and one mixer could not give
        // the same frames twice.
        AudioMixer ints(c.channels, 44100), floats(c.channels, 44100);
        for (AudioMixer* m : {&ints, &floats}) {
            m->set_volume(c.volume);
            // Two instances: the sum is limited as in the 16-bit mix.
            start_constant(*m, c.sound);
            start_constant(*m, c.sound);
        }
        std::vector<std::int16_t> want(c.samples, 555);
        std::vector<float> got(c.samples, 0.5f);
        ints.proxy().mix(want);
        floats.proxy().mix(got);
        // Compared without tolerance: a 16-bit value divided by 32768 is exact in a float.
        // Doubling 30000 is held at 32767 and must appear here as 32767 / 32768, not as 1.83.
        for (std::size_t i = 0; i < c.samples; ++i) EXPECT_EQ(got[i], want[i] / 32768.0f) << i;
        EXPECT_EQ(floats.get_sample_history(), ints.get_sample_history());
    }
}

TEST(Mix, PeaksAndHistory) {
    AudioMixer mixer(2, 44100);
    PcmSound sine;
    for (int i = 0; i < 8000; ++i) {
        // 441 Hz at 44100 Hz repeats every 100 frames and reaches its crest of 16384, half of full
        // scale, at frame 25.
        auto v = static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * M_PI * 441 * i / 44100.0)));
        for (int c = 0; c < 2; ++c)
            sine.body.push_back(static_cast<std::uint8_t>(v & 0xFF)),
                sine.body.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    auto sound = *mixer.register_sound(
        define_sound(sine.body, SoundFormat{AudioCompression::Uncompressed, 44100, true, true}, 8000));
    auto h = *mixer.start_sound(sound, SoundInfo{});
    EXPECT_EQ(*mixer.get_sound_peak(h), std::make_pair(0.0f, 0.0f));
    auto proxy = mixer.proxy();
    std::vector<std::int16_t> buf(2 * 1000);
    proxy.mix(buf);
    // After 1000 frames the history is still silent: it changes once 1024 frames are complete,
    // which the next 24 bring about.
    for (auto f : mixer.get_sample_history()) EXPECT_EQ(f, (std::array<float, 2>{0.0f, 0.0f}));
    std::vector<std::int16_t> more(2 * 24);
    proxy.mix(more);
    auto peak = *mixer.get_sound_peak(h);
    EXPECT_NEAR(peak.first, 0.5f, 0.001f);
    EXPECT_NEAR(peak.second, 0.5f, 0.001f);
    auto history = mixer.get_sample_history();
    // The history spans both calls: entries 0 to 999 come from the first buffer and 1000 to 1023
    // from the second.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(history[i][0], buf[2 * i] / 32768.0f);
    for (int i = 0; i < 24; ++i) ASSERT_EQ(history[1000 + i][1], more[2 * i + 1] / 32768.0f);
    EXPECT_FALSE(mixer.get_sound_peak(SoundInstanceHandle::null()));
}

TEST(Transforms, FoldAndLimit) {
    using T = SoundTransform;
    struct Case {
        T own;
        std::vector<T> chain;
        T global;
        MixTransform want;
    };
    // The first number of a transform scales its gains in percent, so two transforms of 50
    // multiply to 0.25. In the fourth row a first number of -100 still gives gains of plus one.
    std::vector<Case> cases = {
        {T{}, {T{50, 100, 0, 0, 100}}, T{50, 100, 0, 0, 100}, {0.25f, 0.0f, 0.0f, 0.25f}},
        {T{}, {T{100, 0, 100, 0, 100}}, T{}, {0.0f, 1.0f, 0.0f, 1.0f}},
        // A negative pan keeps its sign instead of turning into a huge gain.
        {T{}, {T{100, -100, 0, 0, 100}}, T{}, {-1.0f, 0.0f, 0.0f, 1.0f}},
        {T{-100, 100, 0, 0, 100}, {}, T{}, {1.0f, 0.0f, 0.0f, 1.0f}},
        // Products past every range saturate, and the gains stop at four.
        {T{2000000000, 2000000000, 0, 0, -2000000000}, {T{2000000000, 100, 0, 0, 100}}, T{}, {4.0f, 0.0f, 0.0f, -4.0f}},
    };
    for (const auto& c : cases) EXPECT_EQ(transform_for_sound(c.own, c.chain, c.global), c.want);
}

TEST(Mixer, RefusesRatesOfZero) {
    PcmSound src = random_pcm(10, 1);
    // An output rate of zero does not stop registration; the refusal comes when the sound is
    // started.
    AudioMixer zero_out(2, 0);
    auto s = *zero_out.register_sound(
        define_sound(src.body, SoundFormat{AudioCompression::Uncompressed, 22050, true, true}, 10));
    auto r = zero_out.start_sound(s, SoundInfo{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "Unhandled compression Uncompressed");

    AudioMixer mixer(2, 44100);
    auto z = *mixer.register_sound(define_sound(src.body, SoundFormat{AudioCompression::Adpcm, 0, false, true}, 10));
    SoundInfo looped;
    looped.num_loops = 5;
    // The plain and the looped start must both refuse a source rate of zero.
    for (const SoundInfo& info : {SoundInfo{}, looped}) {
        auto e = mixer.start_sound(z, info);
        ASSERT_FALSE(e);
        EXPECT_TRUE(e.error().is<decoders::InvalidAdpcm>());
    }
}

// A decoder with nothing in it, counting its seeks.
struct EmptyDecoder final : SeekableDecoder {
    // Points at the test's own counter, which can still be read after the decoder has moved into
    // the stream; the counter must outlive both.
    int* seeks;
    explicit EmptyDecoder(int* s) : seeks(s) {}
    std::optional<Frame> next() override { return std::nullopt; }
    std::uint8_t num_channels() const override { return 1; }
    std::uint16_t sample_rate() const override { return 44100; }
    void reset() override {}
    void seek_to_sample_frame(std::uint32_t) override { ++*seeks; }
};

TEST(Mixer, APassWithoutFramesEndsTheLoops) {
    int seeks = 0;
    EventSoundStream::Settings settings;
    // If an empty pass did not end the sound, the stream would seek back for the passes that
    // follow, and the count of seeks would show it.
    settings.num_loops = 65535;
    settings.end_sample_frame = 100;
    EventSoundStream s(std::make_unique<EmptyDecoder>(&seeks), settings);
    EXPECT_EQ(s.next(), Frame{});
    EXPECT_TRUE(s.is_exhausted());
    EXPECT_EQ(seeks, 1);  // the start only

    // Through the mixer: an empty sound looped 65535 times ends at the first mix.
    AudioMixer mixer(2, 44100);
    auto sound =
        *mixer.register_sound(define_sound({}, SoundFormat{AudioCompression::Uncompressed, 44100, true, true}, 0));
    SoundInfo info;
    info.num_loops = 65535;
    auto h = *mixer.start_sound(sound, info);
    std::vector<std::int16_t> buf(64);
    mixer.proxy().mix(buf);
    EXPECT_FALSE(mixer.is_sound_playing(h));
}

TEST(Mixer, EnvelopeOutOfOrderLogsWhenReached) {
    // Collects log messages. The mutex lets write run on another thread than take.
    class Lines : public pennon::log::Writer {
    public:
        void write(const pennon::log::Record& r) override {
            std::lock_guard lock(mutex);
            lines.emplace_back(r.message);
        }
        std::vector<std::string> take() {
            // Flushed before the lock is taken: write needs the same mutex, so flushing while
            // holding it could block for good.
            pennon::log::flush();
            std::lock_guard lock(mutex);
            return std::exchange(lines, {});
        }
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    auto lines = std::make_shared<Lines>();
    pennon::log::add_writer(lines);
    EnvelopeSignal env({{10, 1.0f, 1.0f}, {5, 0.0f, 0.0f}, {20, 1.0f, 1.0f}});
    // Ten calls cover frames 0 to 9. The eleventh, at frame 10, reaches the first point and finds
    // the next one at 5, behind it; until then nothing may be logged.
    for (int i = 0; i < 10; ++i) env.next();
    EXPECT_TRUE(lines->take().empty());
    env.next();
    auto got = lines->take();
    // Removed before the assertion, which returns on failure and would leave the writer attached
    // for later tests.
    pennon::log::remove_writer(lines);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "Invalid sound envelope; sample indices are out of order");
}

}  // namespace
}  // namespace pennon_core::backend::audio::mixer_test
