// Nellymoser decoding of a 10-minute 44.1 kHz FLV on one thread, beside
// `ffmpeg -threads 1` decoding the same file to null in the same run; then the
// mixer's cost per second of output for 8 voices resampled from 22.05 to
// 44.1 kHz with envelopes. Each figure is the best of five runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/audio/mixer.hpp"
#include "core/audio/nellymoser.hpp"
#include "flv/header.hpp"
#include "flv/tag.hpp"

using namespace pennon_core::backend::audio;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<std::uint8_t> nellymoser_body(const char* path, std::uint16_t& rate) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> file(std::istreambuf_iterator<char>(f), {});
    std::vector<std::uint8_t> body;
    std::uint64_t pos = 0;
    if (!flv_reader::Header::parse(file, pos)) return body;
    static constexpr std::uint16_t kRates[4] = {5512, 11025, 22050, 44100};
    while (auto tag = flv_reader::tag::Tag::parse(file, pos)) {
        auto* audio = std::get_if<flv_reader::sound::AudioData>(&tag->data);
        if (!audio) continue;
        rate = kRates[audio->rate];
        if (auto* raw = std::get_if<flv_reader::sound::Raw>(&audio->data))
            body.insert(body.end(), raw->payload.begin(), raw->payload.end());
    }
    return body;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main() {
    std::uint16_t rate = 0;
    auto body = std::make_shared<const std::vector<std::uint8_t>>(nellymoser_body(AUDIO_BENCH_FLV, rate));
    if (body->empty()) {
        std::fprintf(stderr, "no Nellymoser audio in %s\n", AUDIO_BENCH_FLV);
        return 1;
    }
    double ours = 1e9, theirs = 1e9;
    std::size_t frames = 0;
    long checksum = 0;
    std::string command =
        std::string("ffmpeg -hide_banner -loglevel error -threads 1 -i ") + AUDIO_BENCH_FLV + " -f null -";
    for (int run = 0; run < 5; ++run) {
        auto t0 = Clock::now();
        NellymoserDecoder d(std::make_unique<Cursor>(body), rate);
        frames = 0;
        while (auto f = d.next()) {
            checksum += f->left;
            ++frames;
        }
        ours = std::min(ours, seconds_since(t0));
        auto t1 = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
        theirs = std::min(theirs, seconds_since(t1));
    }
    // ffmpeg's own account of its CPU time, without process start-up.
    double utime = 0;
    std::string bench =
        std::string("ffmpeg -hide_banner -benchmark -threads 1 -i ") + AUDIO_BENCH_FLV + " -f null - 2>&1";
    if (FILE* p = popen(bench.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p))
            if (const char* u = std::strstr(line, "utime=")) utime = std::atof(u + 6);
        pclose(p);
    }
    std::printf("nellymoser: %zu frames (%.1f s of sound at %u Hz), checksum %ld\n", frames, frames / double(rate),
                rate, checksum);
    std::printf("nellymoser decode: ours %.3f s, ffmpeg -threads 1 (whole process) %.3f s, ratio %.2f\n", ours, theirs,
                ours / theirs);
    std::printf("ffmpeg's own -benchmark user time: %.3f s, ratio %.2f\n", utime, utime > 0 ? ours / utime : 0.0);

    // Mixer: 8 voices of 16-bit stereo PCM at 22050 Hz, each with an envelope,
    // mixed to 44100 Hz in buffers of 1024 frames.
    const std::uint32_t seconds = 20;
    std::vector<std::uint8_t> pcm(22050 * seconds * 4);
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        AudioMixer mixer(2, 44100);
        swf::types::Sound sound{1,
                                swf::types::SoundFormat{swf::types::AudioCompression::Uncompressed, 22050, true, true},
                                22050 * seconds, pcm};
        auto handle = *mixer.register_sound(sound);
        for (int v = 0; v < 8; ++v) {
            swf::types::SoundInfo info;
            info.envelope = std::vector<swf::types::SoundEnvelopePoint>{
                {0, 0.0f, 0.2f}, {44100, 1.0f, 0.8f}, {44100 * 5, 0.3f, 1.0f}, {44100 * 15, 0.9f, 0.1f}};
            mixer.start_sound(handle, info);
        }
        auto proxy = mixer.proxy();
        std::vector<std::int16_t> buffer(2 * 1024);
        auto t0 = Clock::now();
        for (std::size_t done = 0; done < 44100 * (seconds - 1); done += 1024) proxy.mix(buffer);
        best = std::min(best, seconds_since(t0) / (seconds - 1));
    }
    std::printf("mixer, 8 voices 22.05 -> 44.1 kHz with envelopes: %.3f ms per second of output (%.2f%% of one core)\n",
                best * 1000, best * 100);
    return 0;
}
