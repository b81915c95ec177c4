// A pulling thread mixes while the main thread starts, re-transforms, queries
// and stops up to 32 sounds; built with the thread sanitizer, which fails the
// run on any race. Rounds advance on the puller's progress, not on time.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

#include "core/audio/mixer.hpp"

namespace pennon_core::backend::audio {
namespace {

using swf::types::AudioCompression;
using swf::types::SoundFormat;
using swf::types::SoundInfo;

// Processor time used by the calling thread alone, so both readings of a pair must be taken on the
// thread that is measured.
double thread_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

TEST(MixerThreads, StartAndStopWhileMixing) {
    AudioMixer mixer(2, 44100);
    // One second of stereo 16-bit sound, 40 Nellymoser blocks of 64 bytes for 256 samples each,
    // and a run of ADPCM bytes. The contents are mere patterns, as no decoded output is compared.
    std::vector<std::uint8_t> pcm(22050 * 4), nelly(64 * 40), adpcm(4000);
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::uint8_t>(i * 37);
    for (std::size_t i = 0; i < nelly.size(); ++i) nelly[i] = static_cast<std::uint8_t>(i * 91 + 7);
    for (std::size_t i = 0; i < adpcm.size(); ++i) adpcm[i] = static_cast<std::uint8_t>(i * 13 + 1);
    std::vector<SoundHandle> sounds = {
        *mixer.register_sound({1, SoundFormat{AudioCompression::Uncompressed, 22050, true, true}, 22050, pcm}),
        *mixer.register_sound({2, SoundFormat{AudioCompression::Nellymoser, 11025, false, true}, 40 * 256, nelly}),
        *mixer.register_sound({3, SoundFormat{AudioCompression::Adpcm, 44100, true, true}, 5000, adpcm}),
    };

    // Guards mixes, stop and worst_wait, and no call into the mixer is made while it is held.
    // Holding it there would put the threads in order and hide the races this test looks for.
    std::mutex m;
    std::condition_variable cv;
    std::size_t mixes = 0;
    bool stop = false;
    double worst_wait = 0;
    const double buffer_seconds = 512.0 / 44100;

    std::thread puller([&] {
        // The proxy works on the mixer of the main thread, which therefore joins this thread
        // before the mixer goes out of scope.
        AudioMixerProxy proxy = mixer.proxy();
        std::vector<std::int16_t> buffer(2 * 512);
        for (;;) {
            {
                std::lock_guard lock(m);
                if (stop) break;
            }
            auto t0 = std::chrono::steady_clock::now();
            double c0 = thread_cpu_seconds();
            proxy.mix(buffer);
            double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // Elapsed time less processor time is the time spent blocked or not scheduled. It is
            // printed at the end and decides nothing.
            double waited = wall - (thread_cpu_seconds() - c0);
            {
                std::lock_guard lock(m);
                ++mixes;
                worst_wait = std::max(worst_wait, waited);
            }
            cv.notify_all();
        }
    });

    std::vector<SoundInstanceHandle> playing;
    for (int round = 0; round < 60; ++round) {
        // Tops the list up to 32. The number k picks both the sound and its settings: k = 10
        // starts the Nellymoser sound with an envelope, an in point and three loops.
        for (int k = 0; k < 32 && playing.size() < 32; ++k) {
            SoundInfo info;
            if (k % 3 == 1)
                info.envelope = std::vector<swf::types::SoundEnvelopePoint>{{0, 0.0f, 1.0f}, {4410, 1.0f, 0.5f}};
            if (k % 4 == 2) info.num_loops = 3, info.in_sample = 100;
            auto h = mixer.start_sound(sounds[static_cast<std::size_t>(k) % sounds.size()], info);
            ASSERT_TRUE(h);
            playing.push_back(*h);
        }
        for (std::size_t i = 0; i < playing.size(); ++i) {
            // The answers are ignored; what counts is that these calls touch the instances while
            // the other thread mixes them.
            mixer.set_sound_transform(playing[i], MixTransform{0.5f, 0.5f, 0.25f, 1.0f});
            mixer.get_sound_position(playing[i]);
            mixer.get_sound_peak(playing[i]);
        }
        mixer.get_sample_history();
        mixer.set_volume(round % 2 ? 1.0f : 0.5f);
        // Wait for the puller to mix at least once with these sounds.
        {
            std::unique_lock lock(m);
            std::size_t seen = mixes;
            // Waits for two more mixes, since the first may have begun before the sounds were
            // started, and the second cannot have. With seen at 10 it waits for 12.
            cv.wait(lock, [&] { return mixes > seen + 1; });
        }
        if (round % 5 == 4) {
            mixer.stop_all_sounds();
            playing.clear();
        } else {
            // Stops every other sound and then drops all handles that no longer play, those that
            // ran out by themselves included, which makes room for new starts in the next round.
            for (std::size_t i = 0; i < playing.size(); i += 2) mixer.stop_sound(playing[i]);
            std::erase_if(playing, [&](SoundInstanceHandle h) { return !mixer.is_sound_playing(h); });
        }
    }
    {
        std::lock_guard lock(m);
        stop = true;
    }
    // After the join no other thread is left, so mixes and worst_wait can be read without the
    // lock.
    puller.join();
    mixer.stop_all_sounds();
    for (auto h : playing) EXPECT_FALSE(mixer.is_sound_playing(h));
    EXPECT_GE(mixes, 120u);  // two or more per round
    std::printf("%zu mixes; longest time a mix call spent off the CPU: %.2f buffers of 512 frames\n", mixes,
                worst_wait / buffer_seconds);
}

}  // namespace
}  // namespace pennon_core::backend::audio
