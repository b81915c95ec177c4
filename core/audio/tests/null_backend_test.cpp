/*
 * Checks a backend that keeps a registry of sounds and answers questions about them without
 * producing any audio. Sounds are registered from definitions and from whole MP3 files, then asked
 * for length, size and format, started, and unregistered. A real mixer is given the same files,
 * and its answers are the measure for the backend's own. One backend serves the entire test, so
 * the later checks run with the earlier sounds still registered.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/audio/mixer.hpp"
#include "core/audio/null_backend.hpp"
#include "support.hpp"
#include "swf/types/button_sound.hpp"

namespace pennon_core::backend::audio::null_backend_test {
namespace {

using swf::types::AudioCompression;

TEST(NullAudioBackend, KeepsTheRegistryAndPlaysNothing) {
    NullAudioBackend backend;
    EXPECT_EQ(backend.volume(), 1.0f);
    std::vector<std::uint8_t> body(1000);
    // The length follows the stated sample count, 44100 / 22050 = 2 seconds, although 1000 bytes
    // could not hold that many samples.
    swf::types::Sound pcm{1, {AudioCompression::Uncompressed, 22050, true, true}, 44100, body};
    auto h = backend.register_sound(pcm);
    ASSERT_TRUE(h);
    EXPECT_EQ(backend.get_sound_duration(*h), 2000.0);
    EXPECT_EQ(backend.get_sound_size(*h), 1000u);
    EXPECT_EQ(backend.get_sound_format(*h), pcm.format);

    // An MP3 body holds a 2-byte skip count first.
    swf::types::Sound mp3{2, {AudioCompression::Mp3, 44100, true, true}, 1152, body};
    auto m = backend.register_sound(mp3);
    ASSERT_TRUE(m);
    EXPECT_EQ(backend.get_sound_size(*m), 998u);
    // One byte cannot hold the skip count, so the sound is refused.
    mp3.data = std::span(body).first(1);
    EXPECT_FALSE(backend.register_sound(mp3));

    // A loaded file has the length, rate and size the mixer gives it (a
    // movie's Sound.length and bytesTotal); bytes that are no MP3, which the
    // mixer refuses, are kept with their size and no length.
    AudioMixer mixer(2, 44100);
    for (const char* file : {"tagged.mp3", "layer2.mp2"}) {
        SCOPED_TRACE(file);
        const audio_test::Bytes mp3_file = audio_test::read_file(audio_test::fixture(file));
        auto loaded = backend.register_mp3(mp3_file);
        auto mixed = mixer.register_mp3(mp3_file);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(mixed);
        // Guards the comparison below, which two lengths of zero would also satisfy.
        EXPECT_GT(*backend.get_sound_duration(*loaded), 900.0);
        EXPECT_EQ(backend.get_sound_duration(*loaded), mixer.get_sound_duration(*mixed));
        // The whole file counts here, with no skip count taken off as for a defined MP3 sound.
        EXPECT_EQ(backend.get_sound_size(*loaded), mp3_file.size());
        EXPECT_EQ(backend.get_sound_size(*loaded), mixer.get_sound_size(*mixed));
        EXPECT_EQ(backend.get_sound_format(*loaded), mixer.get_sound_format(*mixed));
    }
    auto not_mp3 = backend.register_mp3(body);
    ASSERT_TRUE(not_mp3);
    EXPECT_EQ(backend.get_sound_duration(*not_mp3), 0.0);
    EXPECT_EQ(backend.get_sound_size(*not_mp3), body.size());
    EXPECT_EQ(backend.get_sound_format(*not_mp3)->sample_rate, 44100);
    EXPECT_FALSE(mixer.register_mp3(body));

    auto instance = backend.start_sound(*h, {});
    ASSERT_TRUE(instance);
    // Starting succeeds but yields the null handle, and the queries below accept that handle: it
    // stands at position 0, counts as playing and has no peak.
    EXPECT_TRUE(instance->is_null());
    EXPECT_EQ(backend.get_sound_position(*instance), 0.0);
    EXPECT_TRUE(backend.is_sound_playing(*instance));
    EXPECT_FALSE(backend.get_sound_peak(*instance));

    backend.unregister_sound(*h);
    EXPECT_FALSE(backend.get_sound_duration(*h));
    backend.set_volume(0.25f);
    EXPECT_EQ(backend.volume(), 0.25f);
    // The last entry of the history, right channel: silence, as nothing is mixed.
    EXPECT_EQ(backend.get_sample_history()[1023][1], 0.0f);
}

}  // namespace
}  // namespace pennon_core::backend::audio::null_backend_test
