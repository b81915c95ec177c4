#include <gtest/gtest.h>

#include <vector>

#include "core/audio/null_backend.hpp"
#include "swf/types/button_sound.hpp"

namespace pennon_core::backend::audio::null_backend_test {
namespace {

using swf::types::AudioCompression;

TEST(NullAudioBackend, KeepsTheRegistryAndPlaysNothing) {
    NullAudioBackend backend;
    EXPECT_EQ(backend.volume(), 1.0f);
    std::vector<std::uint8_t> body(1000);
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
    mp3.data = std::span(body).first(1);
    EXPECT_FALSE(backend.register_sound(mp3));

    auto loaded = backend.register_mp3(body);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(backend.get_sound_duration(*loaded), 0.0);
    EXPECT_EQ(backend.get_sound_format(*loaded)->sample_rate, 44100);

    auto instance = backend.start_sound(*h, {});
    ASSERT_TRUE(instance);
    EXPECT_TRUE(instance->is_null());
    EXPECT_EQ(backend.get_sound_position(*instance), 0.0);
    EXPECT_TRUE(backend.is_sound_playing(*instance));
    EXPECT_FALSE(backend.get_sound_peak(*instance));

    backend.unregister_sound(*h);
    EXPECT_FALSE(backend.get_sound_duration(*h));
    backend.set_volume(0.25f);
    EXPECT_EQ(backend.volume(), 0.25f);
    EXPECT_EQ(backend.get_sample_history()[1023][1], 0.0f);
}

}  // namespace
}  // namespace pennon_core::backend::audio::null_backend_test
