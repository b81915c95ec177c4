/*
 * Picks a decoder by a sound's compression code and hands it the byte source. make_any holds the
 * one switch and builds a seekable decoder in each case that succeeds; make_decoder narrows that
 * to Decoder, while make_seekable_decoder asks for a Cursor and keeps the seekable type. Setup
 * errors of ADPCM and MP3 are wrapped in decoders::Error. zero_rate_error stands apart and only
 * builds the refusal for a rate of 0.
 */
#include "core/audio/make_decoder.hpp"

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/audio/adpcm.hpp"
#include "core/audio/mp3.hpp"
#include "core/audio/nellymoser.hpp"
#include "core/audio/pcm.hpp"

namespace pennon_core::backend::audio {

namespace {

using swf::types::AudioCompression;

// The source is taken by value, so the caller has given it up even when an error comes back. The
// result is typed seekable even over a plain ByteSource; make_decoder hides that from its callers.
std::expected<std::unique_ptr<SeekableDecoder>, decoders::Error> make_any(const swf::types::SoundFormat& format,
                                                                          std::unique_ptr<ByteSource> source) {
    switch (format.compression) {
        case AudioCompression::UncompressedUnknownEndian:
            PENNON_WARN("pennon_core::backend::audio",
                        "make_decoder: PCM sound is unknown endian; assuming little endian");
            [[fallthrough]];
        case AudioCompression::Uncompressed:
            return std::make_unique<PcmDecoder>(std::move(source), format.is_stereo, format.sample_rate,
                                                format.is_16_bit);
        case AudioCompression::Adpcm: {
            auto d = AdpcmDecoder::make(std::move(source), format.is_stereo, format.sample_rate);
            // ADPCM and MP3 are built by a make that can fail, so their own error becomes the
            // payload here.
            if (!d) return std::unexpected(decoders::Error{decoders::InvalidAdpcm{d.error()}});
            return std::move(*d);
        }
        case AudioCompression::Mp3: {
            // Only the source is passed on; the rate and channel count in format are not used for
            // MP3.
            auto d = Mp3Decoder::make(std::move(source));
            if (!d) return std::unexpected(decoders::Error{decoders::InvalidMp3{d.error()}});
            return std::move(*d);
        }
        case AudioCompression::Nellymoser:
            return std::make_unique<NellymoserDecoder>(std::move(source), format.sample_rate);
        // What microphones and FLV encoders write: the same codec at a fixed rate.
        case AudioCompression::Nellymoser16Khz: return std::make_unique<NellymoserDecoder>(std::move(source), 16000);
        case AudioCompression::Nellymoser8Khz: return std::make_unique<NellymoserDecoder>(std::move(source), 8000);
        case AudioCompression::G711ALawPCM:
            // Neither G.711 case uses the format's rate or stereo flag.
            return std::make_unique<G711Decoder>(std::move(source), G711Decoder::Law::A);
        case AudioCompression::G711MuLawPCM:
            return std::make_unique<G711Decoder>(std::move(source), G711Decoder::Law::Mu);
        // Aac and Speex end here, as does a number that matches no enumerator.
        default: return std::unexpected(decoders::Error{decoders::UnhandledCompression{format.compression}});
    }
}

}  // namespace

std::expected<std::unique_ptr<Decoder>, decoders::Error> make_decoder(const swf::types::SoundFormat& format,
                                                                      std::unique_ptr<ByteSource> source) {
    auto d = PENNON_TRY(make_any(format, std::move(source)));
    // The object is unchanged; only the pointer type loses the seeking interface.
    return std::unique_ptr<Decoder>(std::move(d));
}

std::expected<std::unique_ptr<SeekableDecoder>, decoders::Error> make_seekable_decoder(
    const swf::types::SoundFormat& format, std::unique_ptr<Cursor> source) {
    return make_any(format, std::move(source));
}

// Does not test the rate itself, so call it once the rate is known to be 0. MP3 reads "Couldn't
// decode MP3: Invalid sample rate", while the ADPCM error has no room for a reason and reads
// "Couldn't decode ADPCM: Invalid ADPCM sound".
decoders::Error zero_rate_error(AudioCompression compression) {
    switch (compression) {
        case AudioCompression::Mp3: return {decoders::InvalidMp3{mp3::Error{mp3::Error::Kind::InvalidSampleRate, {}}}};
        case AudioCompression::Adpcm: return {decoders::InvalidAdpcm{}};
        case AudioCompression::Aac: return {decoders::InvalidAac{"Invalid sample rate"}};
        default: return {decoders::UnhandledCompression{compression}};
    }
}

}  // namespace pennon_core::backend::audio
