// AAC and MP3 in FLV files decoded the way NetStream plays them (the file in
// one buffer, its sound tags' data as a substream of slices of it, the decoder
// the mixer makes for it, every frame pulled through the stream the mixer
// reads it by), beside `ffmpeg -threads 1` decoding the same file to null in
// the same run (its own -benchmark times, which leave out its start-up),
// rounds interleaved; MP3 also through each of its two libraries. Ours counts
// the copy of the file into the buffer, as ffmpeg's counts its reads of the
// file. CPU time is the figure to read on a busy machine.
// Usage: audio_codec_bench [rounds] [file.flv ...]
//        audio_codec_bench --once file.flv   (one decode, for timing the whole process)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/ffmpeg_times.hpp"
#include "core/audio/aac.hpp"
#include "core/audio/make_decoder.hpp"
#include "core/audio/mp3.hpp"
#include "core/audio/streams.hpp"
#include "core/audio/tag_reader.hpp"
#include "flv/header.hpp"
#include "flv/tag.hpp"

namespace {

using namespace pennon_core::backend::audio;
using bench_ffmpeg::best;
using bench_ffmpeg::cpu_now;
using bench_ffmpeg::median;
using bench_ffmpeg::Times;
using Bytes = std::vector<std::uint8_t>;

struct FlvAudio {
    Bytes file;
    // Where each tag's sound data lies in the file.
    std::vector<std::pair<std::size_t, std::size_t>> chunks;
    std::optional<Bytes> aac_config;
    std::uint8_t format = 0;  // FLV's sound format: 2 MP3, 10 AAC
    std::uint16_t rate = 0;
    bool stereo = false;
};

FlvAudio read_flv(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    FlvAudio out;
    out.file.assign(std::istreambuf_iterator<char>(f), {});
    const Bytes& file = out.file;
    auto range = [&](std::span<const std::uint8_t> payload) {
        const auto start = static_cast<std::size_t>(payload.data() - file.data());
        return std::pair{start, start + payload.size()};
    };
    std::uint64_t pos = 0;
    if (!flv_reader::Header::parse(file, pos)) return out;
    static constexpr std::uint16_t kRates[4] = {5512, 11025, 22050, 44100};
    while (auto tag = flv_reader::tag::Tag::parse(file, pos)) {
        auto* audio = std::get_if<flv_reader::sound::AudioData>(&tag->data);
        if (!audio) continue;
        out.format = static_cast<std::uint8_t>(audio->format);
        out.rate = kRates[audio->rate];
        out.stereo = audio->sound_type == 1;
        if (auto* raw = std::get_if<flv_reader::sound::Raw>(&audio->data)) out.chunks.push_back(range(raw->payload));
        else if (auto* aac = std::get_if<flv_reader::sound::AacRaw>(&audio->data))
            out.chunks.push_back(range(aac->payload));
        else if (auto* head = std::get_if<flv_reader::sound::AacSequenceHeader>(&audio->data))
            out.aac_config = Bytes(head->payload.begin(), head->payload.end());
    }
    return out;
}

// As NetStream keeps a stream: the file in one buffer, reserved to the
// length its server announced, and the sound's substream of slices of it
// where its tags' data lie.
pennon_common::Substream substream_of(const FlvAudio& a) {
    pennon_common::Buffer buffer;
    (void)buffer.try_reserve_total(a.file.size());
    buffer.append(a.file);
    pennon_common::Substream substream(buffer);
    for (const auto& [start, end] : a.chunks) (void)substream.append(pennon_common::Slice(buffer, start, end));
    return substream;
}

// The player's decoder for the stream; for MP3, through the library given,
// else the one the player chooses.
std::unique_ptr<Decoder> player_decoder(const FlvAudio& a, std::optional<mp3::Library> library) {
    auto substream = substream_of(a);
    if (a.format == 10) {
        auto d = AacSubstreamDecoder::make(substream, a.rate, a.stereo, a.aac_config);
        return d ? std::move(*d) : nullptr;
    }
    swf::types::SoundFormat format{swf::types::AudioCompression::Mp3, a.rate, true, a.stereo};
    auto source = std::make_unique<SubstreamTagReader>(substream, format.compression, true);
    if (library) {
        auto d = Mp3Decoder::make(std::move(source), library);
        return d ? std::move(*d) : nullptr;
    }
    auto d = make_decoder(format, std::move(source));
    return d ? std::move(*d) : nullptr;
}

struct Decoded {
    std::size_t frames = 0;
    long checksum = 0;
    const char* library = "libavcodec";
};

Decoded decode(const FlvAudio& a, std::optional<mp3::Library> library = std::nullopt) {
    auto d = player_decoder(a, library);
    if (!d) {
        std::fprintf(stderr, "no decoder for the stream\n");
        std::exit(1);
    }
    Decoded out;
    if (auto* mp3 = dynamic_cast<Mp3Decoder*>(d.get()); mp3 && mp3->library() == mp3::Library::Mpg123)
        out.library = "libmpg123";
    DecoderStream stream(std::move(d));
    for (;;) {
        const Frame f = stream.next();
        if (stream.is_exhausted()) return out;
        out.checksum += f.left - f.right;
        ++out.frames;
    }
}

// Each round decodes the stream as the player does and, for MP3, through each
// library, then runs ffmpeg.
void run(const std::string& path, int rounds) {
    const FlvAudio a = read_flv(path);
    if (a.chunks.empty()) {
        std::fprintf(stderr, "no audio in %s\n", path.c_str());
        std::exit(1);
    }
    struct Way {
        const char* name;
        std::optional<mp3::Library> library;
        std::vector<double> cpu, ratios;
        Decoded got;
    };
    std::vector<Way> ways{{"ours", std::nullopt, {}, {}, {}}};
    if (a.format != 10) {
        ways.push_back({"  through libmpg123", mp3::Library::Mpg123, {}, {}, {}});
        ways.push_back({"  through libavcodec", mp3::Library::Libavcodec, {}, {}, {}});
    }
    std::vector<double> theirs;
    for (int i = 0; i < rounds; ++i) {
        std::vector<double> round;
        for (Way& w : ways) {
            const double start = cpu_now();
            w.got = decode(a, w.library);
            round.push_back(cpu_now() - start);
        }
        const Times b = bench_ffmpeg::ffmpeg(path);
        theirs.push_back(b.cpu);
        for (std::size_t k = 0; k < ways.size(); ++k)
            ways[k].cpu.push_back(round[k]), ways[k].ratios.push_back(round[k] / b.cpu);
    }
    std::printf("%s: %s through %s, %zu frames, checksum %ld; ffmpeg -threads 1: median %.1f ms, best %.1f ms\n",
                path.c_str(), a.format == 10 ? "AAC" : "MP3", ways[0].got.library, ways[0].got.frames,
                ways[0].got.checksum, median(theirs) * 1e3, best(theirs) * 1e3);
    for (const Way& w : ways)
        std::printf(
            "  %s: cpu median %.1f ms (ratio %.2f), best %.1f ms (ratio %.2f), median of per-round ratios "
            "%.2f\n",
            w.name, median(w.cpu) * 1e3, median(w.cpu) / median(theirs), best(w.cpu) * 1e3, best(w.cpu) / best(theirs),
            median(w.ratios));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        Decoded d = decode(read_flv(argv[2]));
        std::printf("%zu frames, checksum %ld\n", d.frames, d.checksum);
        return 0;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (argc > 2) {
        for (int i = 2; i < argc; ++i) run(argv[i], rounds);
        return 0;
    }
    const std::string files = AUDIO_BENCH_FILES;
    for (std::size_t at = 0; at <= files.size();) {
        const std::size_t comma = std::min(files.find(',', at), files.size());
        run(files.substr(at, comma - at), rounds);
        at = comma + 1;
    }
    return 0;
}
