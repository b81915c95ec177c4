// The backend over SDL's own drivers: the dummy driver's one device, and the
// disk driver's output file against ffmpeg's decode of the same MP3.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "frontend-utils/audio/device_backend.hpp"

namespace pennon_frontend::audio::sdl_platform_test {
namespace {

std::vector<std::uint8_t> read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> as_floats(const std::vector<std::uint8_t>& bytes) {
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

// SDL reads its driver once per initialisation; each test sets it first.
class SdlDriver {
public:
    explicit SdlDriver(const char* driver) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", driver, 1);
        SDL_InitSubSystem(SDL_INIT_AUDIO);
    }
    ~SdlDriver() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
};

TEST(SdlAudio, TheDummyDriverPlaysOnItsOneDevice) {
    SdlDriver driver("dummy");
    auto platform = sdl_audio_platform();
    auto listed = platform->devices();
    ASSERT_TRUE(listed);
    ASSERT_FALSE(listed->empty());
    auto b = DeviceAudioBackend::make(std::nullopt, platform);
    ASSERT_TRUE(b) << b.error().display();
    EXPECT_EQ((*b)->config().channels, 2);
    EXPECT_EQ((*b)->config().sample_rate, 44100u);
    EXPECT_EQ((*b)->sample_format(), SampleFormat::F32);
    // The one device by its name; a name no device has falls back to the default.
    EXPECT_TRUE(find_output_device(*platform, *(*listed)[0].name));
    b->reset();  // the dummy driver opens one device at a time
    auto other = DeviceAudioBackend::make("No such output", platform);
    ASSERT_TRUE(other) << other.error().display();
    EXPECT_TRUE((*other)->watching());
}

TEST(SdlAudio, TheDiskDriversFileHoldsTheDecodedMp3) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    const auto dir = std::filesystem::temp_directory_path() / ("pennon_audio_disk_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto mp3 = dir / "tone.mp3";
    const auto want_raw = dir / "want.raw";
    const auto out = dir / "out.raw";
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:duration=0.5:sample_rate=44100' "
        "-ac 2 -ar 44100 -b:a 128k '" +
        mp3.string() + "' && ffmpeg -v error -y -i '" + mp3.string() + "' -f f32le -ac 2 -ar 44100 '" +
        want_raw.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    SdlDriver driver("disk");
    const auto want = as_floats(read_all(want_raw));
    ASSERT_GT(want.size(), 2u * 20000);
    {
        auto b = DeviceAudioBackend::make(std::nullopt, sdl_audio_platform());
        ASSERT_TRUE(b) << b.error().display();
        const auto bytes = read_all(mp3);
        auto sound = (*b)->register_mp3(bytes);
        ASSERT_TRUE(sound);
        auto h = (*b)->start_sound(*sound, swf::types::SoundInfo{});
        ASSERT_TRUE(h);
        // The disk driver writes in real time; wait for the sound's end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((*b)->is_sound_playing(*h) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE((*b)->is_sound_playing(*h));
    }
    const auto got = as_floats(read_all(out));
    // The file starts with the silence before the sound began: line the two up
    // on the first audible sample, then compare the sound's body.
    auto first_loud = [](const std::vector<float>& v) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (std::fabs(v[i]) > 0.02f) return i - i % 2;
        return v.size();
    };
    const std::size_t g0 = first_loud(got), w0 = first_loud(want);
    ASSERT_LT(g0, got.size());
    const std::size_t n = std::min(got.size() - g0, want.size() - w0) - 2000;
    ASSERT_GT(n, 2u * 18000);
    double worst = 0;
    for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(double(got[g0 + i]) - want[w0 + i]));
    EXPECT_LT(worst, 3.0 / 32768) << "after " << g0 / 2 << " silent frames";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pennon_frontend::audio::sdl_platform_test
