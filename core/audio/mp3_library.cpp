#include "core/audio/mp3_library.hpp"

namespace pennon_core::backend::audio::mp3 {

Library faster_library(const FrameHeader& first) {
    if (first.layer != 3) return Library::Mpg123;
    // Past 1.5 bits a channel's sample, in whole numbers.
    const std::uint64_t samples = std::uint64_t{first.sample_rate} * first.channels;
    return std::uint64_t{first.bitrate} * 2 > samples * 3 ? Library::Libavcodec : Library::Mpg123;
}

}  // namespace pennon_core::backend::audio::mp3
