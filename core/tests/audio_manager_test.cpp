// The sound manager over the null backend and a recording one: the limit of
// 32 sounds, Start and Stop events, transforms folded through the owner's
// ancestors, and sounds that end.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/audio/null_backend.hpp"
#include "core/common/buffer.hpp"
#include "core/services/audio_manager.hpp"

namespace audio_manager_test {

namespace {

using namespace pennon_core;
using backend::audio::MixTransform;
using backend::audio::SoundHandle;
using backend::audio::SoundInstanceHandle;
using backend::audio::SoundTransform;

// An uncompressed sound lasting frames / rate seconds: 44100 frames at 22050 Hz give 2000 ms. The
// body is 16 zero bytes whatever the frame count, so the durations the tests expect cannot come
// from the length of the data.
swf::types::Sound define_sound(std::uint32_t frames, std::uint16_t rate) {
    swf::types::Sound s;
    s.format = {swf::types::AudioCompression::Uncompressed, rate, true, false};
    s.num_samples = frames;
    static const std::uint8_t body[16] = {};
    s.data = body;
    return s;
}

// Hands out distinct instances, records mixes and stops, and ends the
// instances it is told to.
class RecordingAudio final : public backend::audio::NullAudioBackend {
public:
    // Instances are numbered 0, 1, 2 in the order they start, and the second field of the handle
    // is 1. That is why the tests can write SoundInstanceHandle{0, 1} for the first sound without
    // keeping what start_sound returned.
    std::expected<SoundInstanceHandle, backend::audio::decoders::Error> start_sound_transformed(
        SoundHandle, const swf::types::SoundInfo&, const MixTransform& m) override {
        mixes.push_back(m);
        return SoundInstanceHandle{next++, 1};
    }
    void stop_sound(SoundInstanceHandle h) override { stopped.push_back(h.index); }
    // Keeps just the latest mix for each instance, apart from the mixes passed at the start, so a
    // test can tell a later update from the starting value.
    void set_sound_transform(SoundInstanceHandle h, const MixTransform& m) override { sent[h.index] = m; }
    // No position is how an instance reports its end, and the manager's update then drops the
    // sound. Instances not listed in ended stay at 10 ms.
    std::optional<double> get_sound_position(SoundInstanceHandle h) override {
        if (ended.count(h.index)) return std::nullopt;
        return 10.0;
    }
    std::uint32_t next = 0;
    std::vector<MixTransform> mixes;
    std::vector<std::uint32_t> stopped;
    std::map<std::uint32_t, MixTransform> sent;
    std::set<std::uint32_t> ended;
};

// Owners as a table of parent chains, by the erased handle's address.
class TableOwners final : public SoundOwners {
public:
    // An owner missing from the table gets an empty chain, since operator[] inserts one; it then
    // adds no transform of its own.
    std::vector<SoundTransform> sound_transform_chain(pennon_gc::GcErased o) override { return chains[o.header()]; }
    bool same_sound_owner(pennon_gc::GcErased a, pennon_gc::GcErased b) override { return a == b; }
    std::map<const void*, std::vector<SoundTransform>> chains;
};

// Identities only: the manager never looks inside its owners.
pennon_gc::GcErased fake_object(std::uintptr_t n) {
    // The number is not the address of a real object. The handle may be compared or used as a key
    // but must not be followed.
    return pennon_gc::GcErased(reinterpret_cast<pennon_gc::GcHeader*>(n));
}

TEST(AudioManager, TheNullBackendKeepsThirtyTwoSoundsThatNeverEnd) {
    backend::audio::NullAudioBackend audio;
    auto sound = audio.register_sound(define_sound(44100, 22050));
    ASSERT_TRUE(sound);
    EXPECT_EQ(audio.get_sound_duration(*sound), 2000.0);
    AudioManager m;
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(m.start_sound(audio, nullptr, *sound, {}));
    // The 33rd start is refused by the manager's limit and leaves the list at 32.
    EXPECT_FALSE(m.start_sound(audio, nullptr, *sound, {}));  // silently refused
    EXPECT_TRUE(m.update_sounds(audio, nullptr).empty());
    EXPECT_EQ(m.sounds.size(), 32u);
    EXPECT_EQ(m.sounds.front().duration, 2000.0);
    // Every instance shares the null handle: a stop removes one record.
    m.stop_sound(audio, SoundInstanceHandle::null());
    EXPECT_EQ(m.sounds.size(), 31u);
    // The record removed by the stop made room for one more, so the count goes from 31 back to 32.
    EXPECT_TRUE(m.start_sound(audio, nullptr, *sound, {}));
}

TEST(AudioManager, StartAndStopEvents) {
    RecordingAudio audio;
    auto a = *audio.register_sound(define_sound(100, 44100));
    auto b = *audio.register_sound(define_sound(100, 44100));
    AudioManager m;
    auto owner = fake_object(0x100);
    swf::types::SoundInfo event, start, stop;
    start.event = swf::types::SoundEvent::Start;
    stop.event = swf::types::SoundEvent::Stop;
    // A default SoundInfo starts a new instance even if the same sound already plays. The three
    // calls give instance 0 for a, 1 for b and 2 for a again.
    m.perform_sound_event(audio, nullptr, owner, a, event);
    m.perform_sound_event(audio, nullptr, owner, b, event);
    m.perform_sound_event(audio, nullptr, owner, a, event);
    EXPECT_EQ(m.sounds.size(), 3u);
    m.perform_sound_event(audio, nullptr, owner, a, start);  // a plays: nothing starts
    EXPECT_EQ(audio.next, 3u);
    m.perform_sound_event(audio, nullptr, owner, a, stop);
    // Stop ends every instance of sound a, 0 and 2, and leaves b's instance 1 in the list.
    EXPECT_EQ(audio.stopped, (std::vector<std::uint32_t>{0, 2}));
    ASSERT_EQ(m.sounds.size(), 1u);
    EXPECT_EQ(m.sounds[0].instance.index, 1u);
    // With no instance of a left, the same Start event that did nothing before now adds a sound,
    // listed after b and carrying the owner.
    m.perform_sound_event(audio, nullptr, owner, a, start);  // no longer playing
    EXPECT_EQ(m.sounds.size(), 2u);
    EXPECT_EQ(m.sounds[1].display_object, owner);
}

TEST(AudioManager, TransformsFoldThroughTheOwnersAncestors) {
    RecordingAudio audio;
    auto sound = *audio.register_sound(define_sound(100, 44100));
    TableOwners owners;
    const auto half_parent = fake_object(0x200), panned = fake_object(0x300);
    // The first field is the volume in percent and the last is right to right. The default
    // transform changes nothing, so this chain halves the sound and the next one only moves its
    // left input.
    owners.chains[half_parent.header()] = {SoundTransform{}, SoundTransform{50, 100, 0, 0, 100}};
    owners.chains[panned.header()] = {SoundTransform{}, SoundTransform{100, 0, 100, 0, 100}};
    AudioManager m;
    m.global_transform = SoundTransform{50, 100, 0, 0, 100};
    m.start_sound(audio, &owners, sound, {}, std::nullopt, half_parent);
    // The parent's 50 % and the global 50 % multiply: 0.5 * 0.5 = 0.25 on both straight paths.
    EXPECT_EQ(audio.mixes.back(), (MixTransform{0.25f, 0, 0, 0.25f}));
    m.global_transform = SoundTransform{};
    m.start_sound(audio, &owners, sound, {}, std::nullopt, panned);
    // The left input goes entirely to the right output.
    EXPECT_EQ(audio.mixes.back(), (MixTransform{0, 1, 0, 1}));
    // A global change reaches every listed sound at once.
    m.set_global_sound_transform(audio, &owners, SoundTransform{0, 100, 0, 0, 100});
    // The new mixes have already been sent, so nothing is left for the next update to do.
    EXPECT_FALSE(m.transforms_dirty);
    EXPECT_EQ(audio.sent.at(0), (MixTransform{0, 0, 0, 0}));
    EXPECT_EQ(audio.sent.at(1), (MixTransform{0, 0, 0, 0}));
    // A local change waits for the frame's update.
    m.set_global_sound_transform(audio, &owners, SoundTransform{});
    // Only marks the transforms as dirty. The backend still has the mix sent by the global change
    // until update_sounds runs.
    m.set_local_sound_transform(SoundInstanceHandle{0, 1}, SoundTransform{100, 100, 0, 0, 50});
    EXPECT_EQ(m.local_sound_transform(SoundInstanceHandle{0, 1}).right_to_right, 50);
    // An instance that is not in the list reads as the default transform rather than failing.
    EXPECT_EQ(m.local_sound_transform(SoundInstanceHandle{9, 1}), SoundTransform{});
    EXPECT_TRUE(m.transforms_dirty);
    m.update_sounds(audio, &owners);
    // The global transform is back to the default, so the parent's half and the local transform
    // remain: left 0.5 * 1 = 0.5, right 0.5 * 0.5 = 0.25.
    EXPECT_EQ(audio.sent.at(0), (MixTransform{0.5f, 0, 0, 0.25f}));
}

TEST(AudioManager, EndedSoundsLeaveTheListWithTheirDuration) {
    RecordingAudio audio;
    auto sound = *audio.register_sound(define_sound(22050, 44100));
    AudioManager m;
    const auto avm1_sound = fake_object(0x400);
    // The last argument ties an AVM1 object to instance 0. Instance 1 gets no script object, and
    // instance 2 gets its AVM2 channel after it has started.
    m.start_sound(audio, nullptr, sound, {}, std::nullopt, std::nullopt, avm1_sound);
    m.start_sound(audio, nullptr, sound, {});
    m.start_sound(audio, nullptr, sound, {});
    m.attach_avm2_sound_channel(SoundInstanceHandle{2, 1}, fake_object(0x500));
    audio.ended = {0, 1, 2};
    auto ended = m.update_sounds(audio, nullptr);
    EXPECT_TRUE(m.sounds.empty());
    // The sound without a script object ends silently.
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].avm1_object, avm1_sound);
    // 22050 frames at 44100 Hz last 500 ms. An ended instance has no position to ask for, so the
    // reported position is the sound's full duration.
    EXPECT_EQ(ended[0].position_ms, 500.0);
    EXPECT_EQ(ended[1].avm2_object, fake_object(0x500));
}

TEST(AudioManager, SubstreamsAreRefusedPastTheLimitAndStartTransformed) {
    RecordingAudio audio;
    auto sound = *audio.register_sound(define_sound(100, 44100));
    AudioManager m;
    m.global_transform = SoundTransform{50, 100, 0, 0, 100};
    pennon_common::Substream substream{pennon_common::Buffer{}};
    auto started = m.start_substream(audio, nullptr, substream, {}, std::nullopt);
    ASSERT_TRUE(started);
    // A substream gets its mix through set_sound_transform after it starts, so the value is looked
    // up in sent and not in mixes. The global volume of 50 gives 0.5 on each straight path.
    EXPECT_EQ(audio.sent.at(started->index), (MixTransform{0.5f, 0, 0, 0.5f}));
    while (m.sounds.size() < 32) m.start_sound(audio, nullptr, sound, {});
    // The list now holds 32 sounds. Unlike start_sound, which just returns nothing at the limit, a
    // substream reports an error with a text.
    auto refused = m.start_substream(audio, nullptr, substream, {}, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "Too many sounds are playing");
}

}  // namespace

}  // namespace audio_manager_test
