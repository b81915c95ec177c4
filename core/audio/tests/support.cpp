/*
 * Loads fixtures, splits an FLV file into audio payloads, drains decoders and measures decoded
 * samples against a reference. The sample and FLV readers go through read_file, which throws when
 * a file can't be opened. Frames from decode_all pass through lefts to become the single channel
 * that best_snr and peak_frequency work on.
 */
#include "support.hpp"

#include <kiss_fft.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "flv/header.hpp"
#include "flv/tag.hpp"

namespace audio_test {

std::string fixture(const std::string& name) { return std::string(AUDIO_FIXTURES) + "/" + name; }

Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("missing fixture " + path);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

std::vector<float> read_f32(const std::string& path) {
    Bytes b = read_file(path);
    // Bytes left over after the last whole sample are dropped: 10 bytes give 2 floats. The copy
    // keeps the host's byte order.
    std::vector<float> out(b.size() / 4);
    std::memcpy(out.data(), b.data(), out.size() * 4);
    return out;
}

std::vector<std::int16_t> read_s16(const std::string& path) {
    Bytes b = read_file(path);
    std::vector<std::int16_t> out(b.size() / 2);
    std::memcpy(out.data(), b.data(), out.size() * 2);
    return out;
}

Bytes FlvAudio::joined() const {
    Bytes out;
    for (const auto& p : payloads) out.insert(out.end(), p.begin(), p.end());
    return out;
}

FlvAudio read_flv_audio(const std::string& path) {
    Bytes file = read_file(path);
    std::uint64_t pos = 0;
    auto header = flv_reader::Header::parse(file, pos);
    if (!header) throw std::runtime_error("not an FLV: " + path);
    FlvAudio out;
    for (;;) {
        auto tag = flv_reader::tag::Tag::parse(file, pos);
        // The first tag that doesn't parse ends the loop; payloads gathered before it are kept.
        if (!tag) break;
        auto* audio = std::get_if<flv_reader::sound::AudioData>(&tag->data);
        if (!audio) continue;
        // Each audio tag overwrites these four fields, so the last one decides what the caller
        // sees.
        out.format = audio->format;
        out.rate = audio->rate;
        out.size = audio->size;
        out.stereo = audio->sound_type;
        if (auto* raw = std::get_if<flv_reader::sound::Raw>(&audio->data))
            out.payloads.emplace_back(raw->payload.begin(), raw->payload.end());
        else if (auto* aac = std::get_if<flv_reader::sound::AacRaw>(&audio->data))
            out.payloads.emplace_back(aac->payload.begin(), aac->payload.end());
        else if (auto* head = std::get_if<flv_reader::sound::AacSequenceHeader>(&audio->data))
            out.aac_config = Bytes(head->payload.begin(), head->payload.end());
    }
    return out;
}

std::vector<Frame> decode_all(pennon_core::backend::audio::Decoder& d, std::size_t limit) {
    std::vector<Frame> out;
    while (out.size() < limit) {
        auto f = d.next();
        if (!f) break;
        out.push_back(*f);
    }
    return out;
}

std::vector<std::int16_t> lefts(const std::vector<Frame>& frames) {
    std::vector<std::int16_t> out;
    out.reserve(frames.size());
    for (auto f : frames) out.push_back(f.left);
    return out;
}

pennon_common::Substream make_substream(const std::vector<Bytes>& chunks) {
    pennon_common::Buffer buffer;
    pennon_common::Substream substream(buffer);
    for (const auto& c : chunks) {
        // Taken before the append, so the slice covers this chunk alone: chunks of 3 and 5 bytes
        // span 0 to 3 and 3 to 8.
        std::size_t start = buffer.len();
        buffer.append(c);
        (void)substream.append(pennon_common::Slice(buffer, start, buffer.len()));
    }
    return substream;
}

Match best_snr(const std::vector<float>& reference, const std::vector<std::int16_t>& ours, int max_lag,
               std::size_t from, std::size_t length) {
    Match best;
    for (int lag = -max_lag; lag <= max_lag; ++lag) {
        double signal = 0, noise = 0;
        bool complete = true;
        for (std::size_t i = from; i < from + length; ++i) {
            long j = static_cast<long>(i) + lag;
            // A lag whose window leaves either signal is dropped whole, so scored lags all compare
            // `length` samples.
            if (i >= reference.size() || j < 0 || static_cast<std::size_t>(j) >= ours.size()) {
                complete = false;
                break;
            }
            double r = reference[i] * 32768.0;
            double e = ours[static_cast<std::size_t>(j)] - r;
            signal += r * r;
            noise += e * e;
        }
        // Without the signal test, silence against silence would score 300 dB. If no lag
        // qualifies, the default Match of -1e9 dB is returned.
        if (!complete || signal == 0) continue;
        // An exact match has no noise to divide by and counts as 300 dB; a signal 1000 times the
        // noise gives 30.
        double snr = noise == 0 ? 300.0 : 10.0 * std::log10(signal / noise);
        if (snr > best.snr_db) best = Match{snr, lag};
    }
    return best;
}

double peak_frequency(const std::vector<std::int16_t>& samples, double rate) {
    const int n = 8192;
    kiss_fft_cfg cfg = kiss_fft_alloc(n, 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> in(n), out(n);
    for (int i = 0; i < n; ++i) {
        // Hann window, tapering the block's ends to limit spectral leakage. Samples past the first
        // 8192 are ignored; a shorter signal is padded with zeros.
        double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
        in[i].r = static_cast<float>(i < static_cast<int>(samples.size()) ? samples[i] * w : 0.0);
        in[i].i = 0;
    }
    kiss_fft(cfg, in.data(), out.data());
    kiss_fft_free(cfg);
    int best = 1;
    double best_mag = 0;
    // Bin 0 (the constant offset) is skipped, and for real input the upper half only mirrors the
    // lower. Silence leaves bin 1.
    for (int k = 1; k < n / 2; ++k) {
        double m = std::hypot(out[k].r, out[k].i);
        if (m > best_mag) best_mag = m, best = k;
    }
    // Bins are rate / 8192 apart: at 44100 Hz, bin 82 gives about 441.4 Hz.
    return best * rate / n;
}

}  // namespace audio_test
