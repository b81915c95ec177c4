// The device audio backend on a fake platform: creation's device choice, the
// moves after a lost device or a changed default, retries, pauses, and a
// playing sound carried over; and the output layer's formats.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "fake_platform.hpp"
#include "frontend-utils/audio/device_backend.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_frontend::audio::device_backend_test {
namespace {

using pennon::testing::LogLines;
using testing::FakePlatform;
using testing::FakeStream;
namespace ab = pennon_core::backend::audio;
constexpr const char* kDeviceBackendTestTarget = "pennon_frontend::backends::audio";

// Builds interleaved stereo 16-bit samples, low byte first, so a frame takes 4 bytes. Left is i *
// 37 and right is 1000 more, both modulo 20000, so no sample is negative. Frame 10 holds 370 and
// 1370, and the left side first wraps at frame 541, where 20017 becomes 17.
std::vector<std::uint8_t> ramp_pcm(std::size_t frames) {
    std::vector<std::uint8_t> body;
    for (std::size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch) {
            const auto v = static_cast<std::int16_t>((i * 37 + ch * 1000) % 20000);
            body.push_back(static_cast<std::uint8_t>(v & 0xFF));
            body.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
    return body;
}

// The sample count is in frames, hence the division by 4: the 12000 bytes of ramp_pcm(3000) give
// 3000. The 44100 Hz rate equals the fake platform's default config.
swf::types::Sound pcm_sound(const std::vector<std::uint8_t>& body) {
    swf::types::Sound s;
    s.id = 1;
    s.format = swf::types::SoundFormat{swf::types::AudioCompression::Uncompressed, 44100, true, true};
    s.num_samples = static_cast<std::uint32_t>(body.size() / 4);
    s.data = body;
    return s;
}

// Plays the part of the device asking for sound, on the test's own thread. It reads the bytes back
// as floats, so it only suits a stream opened as F32. Each call uses up what it returns: two calls
// of 1000 frames give frames 0 to 999 and then 1000 to 1999.
std::vector<float> pull(FakeStream& s, std::size_t frames) {
    std::vector<float> out(frames * 2);
    s.data(std::span(reinterpret_cast<std::byte*>(out.data()), out.size() * sizeof(float)));
    return out;
}

std::shared_ptr<FakePlatform> two_devices() {
    auto p = std::make_shared<FakePlatform>();
    p->add(1, "Speakers");
    p->add(2, "Headphones");
    p->set_default(1);
    return p;
}

// Takes creation through its failures in turn: no device, a sample format it can't fill, a stream
// that won't open and one that won't start. Each has its own text for the user.
TEST(DeviceAudioBackend, CreationErrorsAndTheirTexts) {
    auto none = std::make_shared<FakePlatform>();
    auto r = DeviceAudioBackend::make(std::nullopt, none);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "No audio devices available");

    auto i32 = two_devices();
    i32->configs[1] = DeviceConfig{2, 48000, SampleFormat::I32};
    auto u = DeviceAudioBackend::make(std::nullopt, i32);
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error().display(), "Unsupported sample format I32");
    // The format is turned down before a stream is opened, so nothing has to be closed again.
    EXPECT_EQ(i32->opened, 0);

    auto busy = two_devices();
    busy->refuse_open.insert(1);
    EXPECT_EQ(DeviceAudioBackend::make(std::nullopt, busy).error().display(), "Failed to construct audio stream");
    auto mute = two_devices();
    mute->refuse_play.insert(1);
    EXPECT_EQ(DeviceAudioBackend::make(std::nullopt, mute).error().display(), "Couldn't play the audio stream");
}

TEST(DeviceAudioBackend, ChoosesTheNamedDeviceOrTheDefault) {
    struct Case {
        std::optional<std::string> chosen;
        std::uint32_t default_id;
        std::uint32_t used;
        const char* line;
        bool watching;
    };
    // The watcher runs just where the log line says the default is followed. An unknown name falls
    // back to the default and follows it, while a default device without a name is used but not
    // followed.
    const Case cases[] = {
        {std::nullopt, 1, 1, "Audio output: Speakers (2 channels, 44100 Hz, follows the system default: true)", true},
        {"Headphones", 1, 2, "Audio output: Headphones (2 channels, 44100 Hz, follows the system default: false)",
         false},
        // The chosen device is the default too: found by name, it does not follow the default.
        {"Speakers", 1, 1, "Audio output: Speakers (2 channels, 44100 Hz, follows the system default: false)", false},
        {"Nowhere", 2, 2, "Audio output: Headphones (2 channels, 44100 Hz, follows the system default: true)", true},
        {std::nullopt, 3, 3, "Audio output: (unnamed) (2 channels, 44100 Hz, follows the system default: false)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto p = two_devices();
        p->add(3, std::nullopt);
        p->set_default(c.default_id);
        // Has to exist before the backend is made, because the line checked below is logged during
        // creation.
        LogLines logs(kDeviceBackendTestTarget);
        auto b = DeviceAudioBackend::make(c.chosen, p);
        ASSERT_TRUE(b) << b.error().display();
        EXPECT_EQ(p->last()->device, c.used);
        EXPECT_TRUE(p->last()->playing);
        EXPECT_EQ(logs.starting("Audio output"), std::vector<std::string>{c.line});
        EXPECT_EQ((*b)->watching(), c.watching);
    }
}

// Of the two devices called Twin the first listed, 5, wins. Names match by exact case, a device
// without output is passed over, and a failed listing counts as no match. The false in the handle
// is the flag that default_output_device sets to true, so a device found by name isn't marked as
// the default.
TEST(DeviceAudioBackend, FindsTheFirstDeviceOfANameAndNeverAnUnnamedOne) {
    FakePlatform p;
    p.add(4, std::nullopt);
    p.add(5, "Twin");
    p.add(6, "Twin");
    p.add(7, "Mic", false);
    EXPECT_EQ(find_output_device(p, "Twin"), (DeviceHandle{5, false}));
    EXPECT_FALSE(find_output_device(p, "Mic"));
    EXPECT_FALSE(find_output_device(p, "twin"));
    p.listing_fails = true;
    EXPECT_FALSE(find_output_device(p, "Twin"));
}

TEST(DeviceAudioBackend, FollowsTheChosenDeviceAwayAndBack) {
    // The watcher sleeps on this clock, so time passes for it only when the test advances it.
    // Declared ahead of the backend, it is also destroyed after it.
    pennon_platform::ManualClock clock;
    auto p = two_devices();
    auto b = *DeviceAudioBackend::make("Headphones", p);
    EXPECT_FALSE(b->watching());
    LogLines logs(kDeviceBackendTestTarget);

    // Unplugged: the stream's error callback raises the flag; the tick moves.
    p->unplug(2);
    // Two errors from one stream log two lines but lead to a single move. The callback itself
    // opens nothing; that waits for the tick.
    p->last()->error("The requested device is no longer available");
    p->last()->error("The requested device is no longer available");
    b->tick();
    EXPECT_EQ(p->last()->device, 1u);
    // One stream from creation and one from the move.
    EXPECT_EQ(p->opened, 2);
    // Now that the sound is on a device other than the chosen one, the backend has to watch for
    // the chosen one's return.
    EXPECT_TRUE(b->watching());
    b->tick();  // nothing raised any more
    EXPECT_EQ(p->opened, 2);

    // Back, and made the default: the watcher notices within its 2 s pause.
    p->add(2, "Headphones");
    p->set_default(2);
    // This limit is in real time and only keeps a failing test from hanging. Each turn moves the
    // manual clock by 500 ms, so the 2 s pause is over after about four turns; the short real
    // sleep lets the watcher's thread run, and the tick then makes the move.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (p->last()->device != 2 && std::chrono::steady_clock::now() < deadline) {
        clock.advance(std::chrono::milliseconds(500));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        b->tick();
    }
    EXPECT_EQ(p->last()->device, 2u);
    EXPECT_EQ(logs.starting("Audio stream error"),
              std::vector<std::string>(2, "Audio stream error: The requested device is no longer available"));
    EXPECT_EQ(logs.starting("Sound moved"),
              (std::vector<std::string>{"Sound moved to the output Speakers",
                                        "Sound moved to the output Headphones (the chosen one)"}));
}

TEST(DeviceAudioBackend, FollowsTheDefaultAndItsWatcherEndsWithIt) {
    pennon_platform::ManualClock clock;
    auto p = two_devices();
    auto b = *DeviceAudioBackend::make(std::nullopt, p);
    ASSERT_TRUE(b->watching());
    LogLines logs(kDeviceBackendTestTarget);
    p->set_default(2);
    b->tick();  // nothing seen before the watcher's pause has passed
    EXPECT_EQ(p->last()->device, 1u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (p->last()->device != 2 && std::chrono::steady_clock::now() < deadline) {
        clock.advance(std::chrono::milliseconds(250));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        b->tick();
    }
    EXPECT_EQ(p->last()->device, 2u);
    EXPECT_EQ(logs.starting("Sound moved"), std::vector<std::string>{"Sound moved to the output Headphones"});
    // Dropped, the backend's watcher lets go of the platform after its pause.
    b.reset();
    // The platform is shared by this test, the backend and the watcher's thread, so a count of 1
    // means the thread has let go as well. The clock must keep moving after the reset, or the
    // watcher would never wake from its sleep. The deadline is the one set above, shared by both
    // loops.
    while (p.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
        clock.advance(std::chrono::milliseconds(250));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(p.use_count(), 1);
}

// On the manual clock the tries fall at 0, 5.1 and 10.1 s, all refused, and at 15.1 s, which
// succeeds. The ticks in between, at 0, 4.9 and 10.1 s, come too early and do nothing.
TEST(DeviceAudioBackend, RepeatedFailuresWarnOnceAndRetryEveryFiveSeconds) {
    pennon_platform::ManualClock clock;
    auto p = two_devices();
    auto b = *DeviceAudioBackend::make(std::nullopt, p);
    p->refuse_open.insert(1);
    LogLines logs(kDeviceBackendTestTarget);
    p->last()->error("gone");
    const int before = p->opened;
    b->tick();
    b->tick();  // within 5 s: no new try
    clock.advance(std::chrono::milliseconds(4900));
    b->tick();
    clock.advance(std::chrono::milliseconds(200));
    b->tick();
    clock.advance(std::chrono::seconds(5));
    b->tick();
    // A refused open isn't counted by the fake, so the number stands still however many tries were
    // made. That there were several shows only in the single warning not being repeated.
    EXPECT_EQ(p->opened, before);
    EXPECT_EQ(logs.starting("Couldn't move").size(), 1u);
    EXPECT_EQ(logs.starting("Couldn't move")[0],
              "Couldn't move the sound to the new output Speakers: Failed to construct audio stream");
    // The device takes streams again: the next due try moves.
    p->refuse_open.clear();
    b->tick();  // not yet due
    EXPECT_EQ(p->opened, before);
    clock.advance(std::chrono::seconds(5));
    b->tick();
    EXPECT_EQ(p->opened, before + 1);
}

// Being paused belongs to the backend and not to the stream: the new stream is opened but not
// started, and play() then starts that one. The error callback raises the flag, so the tick moves
// at once and no clock is needed.
TEST(DeviceAudioBackend, AMoveWhilePausedStaysSilentUntilPlay) {
    auto p = two_devices();
    auto b = *DeviceAudioBackend::make(std::nullopt, p);
    b->pause();
    EXPECT_FALSE(p->last()->playing);
    p->last()->error("gone");
    p->unplug(1);
    p->set_default(2);
    b->tick();
    ASSERT_EQ(p->last()->device, 2u);
    EXPECT_FALSE(p->last()->playing);
    b->play();
    EXPECT_TRUE(p->last()->playing);
}

TEST(DeviceAudioBackend, AStreamThatWontStartIsDroppedAndTriedAgain) {
    pennon_platform::ManualClock clock;
    auto p = two_devices();
    auto b = *DeviceAudioBackend::make(std::nullopt, p);
    // Affects only streams opened from here on, since a fake stream copies its refusal when it is
    // opened. The one already playing is left as it was.
    p->refuse_play.insert(1);
    LogLines logs(kDeviceBackendTestTarget);
    p->last()->error("gone");
    b->tick();
    clock.advance(std::chrono::seconds(6));
    b->tick();
    // The tries at 0 and 6 s each log a line, unlike a refused open, which warns once.
    EXPECT_EQ(logs.starting("Couldn't start the sound on the new output: play refused").size(), 2u);
    EXPECT_EQ(p->streams.size(), 1u);  // the refused ones are closed
}

// Compares a run that stays on one stream with a run that moves after 1000 frames. The floats must
// be exactly equal, so the position and the transform both have to survive the move: the new
// stream goes on at frame 1000 with the left side still halved.
TEST(DeviceAudioBackend, APlayingSoundGoesOnAfterAMove) {
    const auto body = ramp_pcm(3000);
    // What one stream would play, without a move.
    auto p0 = two_devices();
    auto alone = *DeviceAudioBackend::make(std::nullopt, p0);
    auto s0 = *alone->register_sound(pcm_sound(body));
    ab::MixTransform half;
    half.left_to_left = 0.5f;
    auto h0 = *alone->start_sound_transformed(s0, swf::types::SoundInfo{}, half);
    auto want = pull(*p0->last(), 1000);
    auto want_after = pull(*p0->last(), 1000);

    auto p = two_devices();
    auto b = *DeviceAudioBackend::make(std::nullopt, p);
    auto s = *b->register_sound(pcm_sound(body));
    auto h = *b->start_sound_transformed(s, swf::types::SoundInfo{}, half);
    EXPECT_EQ(pull(*p->last(), 1000), want);
    p->last()->error("gone");
    p->unplug(1);
    p->set_default(2);
    b->tick();
    ASSERT_EQ(p->last()->device, 2u);
    EXPECT_TRUE(b->is_sound_playing(h));
    EXPECT_EQ(pull(*p->last(), 1000), want_after);
    (void)pull(*p->last(), 2000);
    // After the move 1000 and then 2000 more frames were pulled, 4000 in all with those before it,
    // which is past the sound's 3000.
    EXPECT_FALSE(b->is_sound_playing(h));
    (void)h0;
}

TEST(OutputStream, SixteenBitUnsignedIsTheSignedValueWithItsTopBitFlipped) {
    // The conversion works in place, so the results are still typed as signed and are cast for the
    // comparison. For example -1 is 0xFFFF and becomes 0x7FFF, or 32767, and -32768 becomes 0.
    std::int16_t samples[] = {-32768, -1, 0, 1, 32767};
    signed_to_unsigned_16(samples);
    const std::uint16_t want[] = {0, 32767, 32768, 32769, 65535};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<std::uint16_t>(samples[i]), want[i]);
}

TEST(OutputStream, EachFormatFillsTheWholeBuffer) {
    const auto body = ramp_pcm(600);
    for (SampleFormat f : {SampleFormat::F32, SampleFormat::I16, SampleFormat::U16}) {
        SCOPED_TRACE(std::string(sample_format_name(f)));
        auto p = two_devices();
        p->configs[1] = DeviceConfig{2, 44100, f};
        auto b = *DeviceAudioBackend::make(std::nullopt, p);
        auto s = *b->register_sound(pcm_sound(body));
        ASSERT_TRUE(b->start_sound(s, swf::types::SoundInfo{}));
        const std::size_t width = f == SampleFormat::F32 ? 4 : 2;
        // Filled with a pattern so that bytes the stream leaves unwritten show up: as I16 they
        // would read 23130 instead of a ramp value. The size is 500 frames of two channels, 4000
        // bytes for F32 and 2000 for the others. The sound has 600 frames, so it doesn't end
        // within the buffer.
        std::vector<std::byte> buf(500 * 2 * width, std::byte{0x5A});
        p->last()->data(buf);
        // The first, an early and the very last frame, left channel only. A fill that stops short
        // would miss frame 499.
        for (std::size_t frame : {0u, 10u, 499u}) {
            float got;
            if (f == SampleFormat::F32) std::memcpy(&got, &buf[frame * 2 * 4], 4);
            else {
                std::uint16_t raw;
                std::memcpy(&raw, &buf[frame * 2 * 2], 2);
                // Undoes the unsigned offset, so both 16-bit formats are compared as signed
                // values.
                if (f == SampleFormat::U16) raw ^= 0x8000;
                got = static_cast<float>(static_cast<std::int16_t>(raw)) / 32768.0f;
            }
            const float want = static_cast<float>((frame * 37) % 20000) / 32768.0f;
            // One 16-bit step of tolerance leaves room for rounding on the way through floats.
            // Frame 10 should give 370 / 32768, about 0.0113.
            EXPECT_NEAR(got, want, 1.0f / 32768.0f) << "frame " << frame;
        }
    }
}

}  // namespace
}  // namespace pennon_frontend::audio::device_backend_test
