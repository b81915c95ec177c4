// Nellymoser decoding of a 10-minute 44.1 kHz FLV and SWF ADPCM decoding of a
// 4-minute 44.1 kHz stereo FLV, each on one thread beside
// `ffmpeg -threads 1 -benchmark` decoding the same file to null in the same
// run: five alternating rounds, medians compared (ffmpeg's own user time and
// real time of its decode, without process start-up). Then the mixer's cost
// per second of output for 8 voices resampled from 22.05 to 44.1 kHz with
// envelopes, best of five runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/audio/adpcm.hpp"
#include "core/audio/mixer.hpp"
#include "core/audio/nellymoser.hpp"
#include "flv/header.hpp"
#include "flv/tag.hpp"

using namespace pennon_core::backend::audio;
using Clock = std::chrono::steady_clock;

namespace {

// The raw sound of one file, one payload per audio tag in file order. Rate and stereo come from
// the last audio tag, so a file is expected to keep one format throughout.
struct FlvAudio {
    std::vector<std::vector<std::uint8_t>> payloads;
    std::uint16_t rate = 0;
    bool stereo = false;
};

FlvAudio flv_audio(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> file(std::istreambuf_iterator<char>(f), {});
    FlvAudio out;
    std::uint64_t pos = 0;
    // A missing or unreadable file also ends here, since it reads as no bytes. The empty result is
    // what main checks for.
    if (!flv_reader::Header::parse(file, pos)) return out;
    // Indexed by the tag's two-bit rate code: 3 gives 44100.
    static constexpr std::uint16_t kRates[4] = {5512, 11025, 22050, 44100};
    // Ends at the first position where no tag parses, which includes the end of the file.
    while (auto tag = flv_reader::tag::Tag::parse(file, pos)) {
        auto* audio = std::get_if<flv_reader::sound::AudioData>(&tag->data);
        if (!audio) continue;
        out.rate = kRates[audio->rate];
        out.stereo = audio->sound_type == 1;
        if (auto* raw = std::get_if<flv_reader::sound::Raw>(&audio->data))
            out.payloads.emplace_back(raw->payload.begin(), raw->payload.end());
    }
    return out;
}

// The tags of a stream handed out one by one, as a stream's blocks are.
class Blocks final : public BlockSource {
public:
    // Holds a reference to the list, so the list must outlive the decoder that owns this source.
    // In main it is declared outside the rounds.
    explicit Blocks(const std::vector<std::shared_ptr<const std::vector<std::uint8_t>>>& blocks) : blocks_(blocks) {}
    std::unique_ptr<ByteSource> next_block() override {
        // A null block tells the decoder the stream has ended.
        if (next_ == blocks_.size()) return nullptr;
        return std::make_unique<Cursor>(blocks_[next_++]);
    }

private:
    const std::vector<std::shared_ptr<const std::vector<std::uint8_t>>>& blocks_;
    std::size_t next_ = 0;
};

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty; with
// five rounds it picks index 2.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ffmpeg's own account of its decode: user time and real time.
struct Anchor {
    double utime = 0;
    double rtime = 0;
};

Anchor ffmpeg_benchmark(const char* path) {
    Anchor a;
    // ffmpeg writes its timings to stderr, so 2>&1 joins that to the output popen reads.
    std::string command =
        std::string("ffmpeg -hide_banner -nostdin -benchmark -threads 1 -i ") + path + " -f null - 2>&1";
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p)) {
            // The 6 skips "utime=", and atof stops at the unit: "utime=0.123s" gives 0.123. If
            // ffmpeg can't be run, both figures stay 0.
            if (const char* u = std::strstr(line, "utime=")) a.utime = std::atof(u + 6);
            if (const char* r = std::strstr(line, "rtime=")) a.rtime = std::atof(r + 6);
        }
        pclose(p);
    }
    return a;
}

struct Figures {
    std::vector<double> ours, utime, rtime;
};

void report(const char* name, const Figures& f, std::size_t frames, std::uint16_t rate, long checksum) {
    double ours = median(f.ours), utime = median(f.utime), rtime = median(f.rtime);
    std::printf("%s: %zu frames (%.1f s of sound at %u Hz), checksum %ld\n", name, frames, frames / double(rate), rate,
                checksum);
    // A ratio above 1 means this decoder took longer than ffmpeg. With no ffmpeg time the ratio
    // prints as 0.00 instead of dividing by zero.
    std::printf(
        "%s decode, medians of 5 alternating rounds: ours %.4f s; ffmpeg -threads 1 -benchmark utime %.4f s "
        "(ratio %.2f), rtime %.4f s (ratio %.2f)\n",
        name, ours, utime, utime > 0 ? ours / utime : 0.0, rtime, rtime > 0 ? ours / rtime : 0.0);
}

}  // namespace

int main() {
    FlvAudio nelly = flv_audio(AUDIO_BENCH_FLV);
    std::vector<std::uint8_t> joined;
    // The Nellymoser decoder reads one continuous cursor, so the payloads are joined. The ADPCM
    // payloads below stay separate, since that decoder takes them block by block.
    for (const auto& p : nelly.payloads) joined.insert(joined.end(), p.begin(), p.end());
    auto nelly_body = std::make_shared<const std::vector<std::uint8_t>>(std::move(joined));
    FlvAudio adpcm = flv_audio(AUDIO_BENCH_ADPCM_FLV);
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> adpcm_blocks;
    for (auto& p : adpcm.payloads) adpcm_blocks.push_back(std::make_shared<const std::vector<std::uint8_t>>(p));
    if (nelly_body->empty() || adpcm_blocks.empty()) {
        std::fprintf(stderr, "no audio in %s or %s\n", AUDIO_BENCH_FLV, AUDIO_BENCH_ADPCM_FLV);
        return 1;
    }

    Figures nelly_figures, adpcm_figures;
    std::size_t nelly_frames = 0, adpcm_frames = 0;
    long nelly_sum = 0, adpcm_sum = 0;
    // Each round times this decoder and then ffmpeg on the same file, so a change in the machine's
    // load tends to touch both sides of the comparison.
    for (int round = 0; round < 5; ++round) {
        auto t0 = Clock::now();
        // Built inside the timed span, so the decoder's set-up counts towards its time.
        NellymoserDecoder d(std::make_unique<Cursor>(nelly_body), nelly.rate);
        // Frames and sum restart each round, so the report describes one decode and not five.
        nelly_frames = 0;
        nelly_sum = 0;
        while (auto f = d.next()) {
            // Adding up the samples makes use of the output, so the compiler can't drop the
            // decoding, and gives a figure to compare between builds.
            nelly_sum += f->left;
            ++nelly_frames;
        }
        nelly_figures.ours.push_back(seconds_since(t0));
        Anchor a = ffmpeg_benchmark(AUDIO_BENCH_FLV);
        nelly_figures.utime.push_back(a.utime);
        nelly_figures.rtime.push_back(a.rtime);

        t0 = Clock::now();
        auto blocks = AdpcmBlockDecoder::make(std::make_unique<Blocks>(adpcm_blocks), adpcm.stereo, adpcm.rate);
        if (!blocks) return 1;
        adpcm_frames = 0;
        adpcm_sum = 0;
        while (auto f = (*blocks)->next()) {
            adpcm_sum += f->left + f->right;
            ++adpcm_frames;
        }
        adpcm_figures.ours.push_back(seconds_since(t0));
        a = ffmpeg_benchmark(AUDIO_BENCH_ADPCM_FLV);
        adpcm_figures.utime.push_back(a.utime);
        adpcm_figures.rtime.push_back(a.rtime);
    }
    report("nellymoser", nelly_figures, nelly_frames, nelly.rate, nelly_sum);
    report("adpcm", adpcm_figures, adpcm_frames, adpcm.rate, adpcm_sum);

    // Mixer: 8 voices of 16-bit stereo PCM at 22050 Hz, each with an envelope,
    // mixed to 44100 Hz in buffers of 1024 frames.
    const std::uint32_t seconds = 20;
    // 4 bytes per frame, two channels of 16 bits: 22050 * 20 * 4 is 1,764,000 bytes.
    std::vector<std::uint8_t> pcm(22050 * seconds * 4);
    // A multiplicative scramble of the index gives noise-like bytes that are the same on every
    // run, so timings compare like with like.
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        // A new mixer for each run, so the voices start from the beginning and none carry over
        // from the run before.
        AudioMixer mixer(2, 44100);
        swf::types::Sound sound{1,
                                swf::types::SoundFormat{swf::types::AudioCompression::Uncompressed, 22050, true, true},
                                22050 * seconds, pcm};
        auto handle = *mixer.register_sound(sound);
        for (int v = 0; v < 8; ++v) {
            swf::types::SoundInfo info;
            // Positions count 44.1 kHz frames, which puts the points at 0, 1, 5 and 15 seconds,
            // all inside the stretch that is mixed.
            info.envelope = std::vector<swf::types::SoundEnvelopePoint>{
                {0, 0.0f, 0.2f}, {44100, 1.0f, 0.8f}, {44100 * 5, 0.3f, 1.0f}, {44100 * 15, 0.9f, 0.1f}};
            mixer.start_sound(handle, info);
        }
        auto proxy = mixer.proxy();
        // 1024 frames of two interleaved channels, so 2048 samples.
        std::vector<std::int16_t> buffer(2 * 1024);
        auto t0 = Clock::now();
        // Mixes 19 of the 20 seconds, so no voice runs out and all 8 are still sounding in the
        // last buffer. 837,900 frames take 819 buffers, about 19.02 seconds.
        for (std::size_t done = 0; done < 44100 * (seconds - 1); done += 1024) proxy.mix(buffer);
        // Dividing by the 19 seconds mixed gives the cost per second of sound. The lowest run is
        // kept, as interruptions by other work can only add time.
        best = std::min(best, seconds_since(t0) / (seconds - 1));
    }
    // best is seconds of work per second of sound, so 0.002 prints as 2.000 ms and 0.20% of a
    // core.
    std::printf("mixer, 8 voices 22.05 -> 44.1 kHz with envelopes: %.3f ms per second of output (%.2f%% of one core)\n",
                best * 1000, best * 100);
    return 0;
}
