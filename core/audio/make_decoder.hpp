#pragma once
// The choice of decoder by compression code.
#include <expected>

#include "core/audio/decoder.hpp"
#include "core/audio/error.hpp"

namespace pennon_core::backend::audio {

std::expected<std::unique_ptr<Decoder>, decoders::Error> make_decoder(const swf::types::SoundFormat& format,
                                                                      std::unique_ptr<ByteSource> source);
// The same choice over a registered sound's cursor, as seekable decoders.
std::expected<std::unique_ptr<SeekableDecoder>, decoders::Error> make_seekable_decoder(
    const swf::types::SoundFormat& format, std::unique_ptr<Cursor> source);

// The error that refuses a sound of this compression whose rate is 0.
decoders::Error zero_rate_error(swf::types::AudioCompression compression);

}  // namespace pennon_core::backend::audio
