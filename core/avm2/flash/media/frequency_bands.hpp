#pragma once
// SoundMixer.computeSpectrum's numbers from the mixer's recent output, with
// no machine: the 512 floats (256 left, then 256 right) it writes.
#include <array>
#include <cstdint>

namespace pennon_avm2_flash::frequency_bands {

using History = std::array<std::array<float, 2>, 1024>;

// Waveform values, or with `fft_mode` max(ln |Re X[k]|, 0) / 4 of each
// channel's first 512 frames padded to 2048; frames picked by the stretch
// factor.
std::array<float, 512> compute(History history, bool fft_mode, std::int32_t stretch_factor);

// One forward 2048-point real FFT through the process's one plan: the real
// parts of outputs 0 to 1024.
std::array<float, 1025> real_parts(const std::array<float, 2048>& input);

}  // namespace pennon_avm2_flash::frequency_bands
