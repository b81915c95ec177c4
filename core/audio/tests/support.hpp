#pragma once
// Test support: fixture files, FLV audio tags, decoding to the end, and
// comparisons with ffmpeg's own decode.
#include <optional>
#include <string>
#include <vector>

#include "core/audio/decoder.hpp"
#include "core/common/buffer.hpp"

namespace audio_test {

using pennon_core::backend::audio::Frame;
using Bytes = std::vector<std::uint8_t>;

std::string fixture(const std::string& name);
Bytes read_file(const std::string& path);
std::vector<float> read_f32(const std::string& path);
std::vector<std::int16_t> read_s16(const std::string& path);

struct FlvAudio {
    std::uint8_t format = 0, rate = 0, size = 0, stereo = 0;
    std::vector<Bytes> payloads;  // raw data of each audio tag (AAC: raw frames)
    std::optional<Bytes> aac_config;
    Bytes joined() const;
};
FlvAudio read_flv_audio(const std::string& path);

// Every frame until the decoder ends (at most `limit`).
std::vector<Frame> decode_all(pennon_core::backend::audio::Decoder& d, std::size_t limit = 50'000'000);
std::vector<std::int16_t> lefts(const std::vector<Frame>& frames);

// A substream whose chunks are the given byte strings.
pennon_common::Substream make_substream(const std::vector<Bytes>& chunks);

// The signal-to-noise ratio (dB) of `ours` against `reference` (full scale
// 1.0 = 32768), at the best lag in [-max_lag, max_lag] (ours[i + lag] pairs
// with reference[i]) over `length` samples from `from`.
struct Match {
    double snr_db = -1e9;
    int lag = 0;
};
Match best_snr(const std::vector<float>& reference, const std::vector<std::int16_t>& ours, int max_lag,
               std::size_t from, std::size_t length);

// The frequency (Hz) of the strongest bin of the signal's spectrum.
double peak_frequency(const std::vector<std::int16_t>& samples, double rate);

}  // namespace audio_test
