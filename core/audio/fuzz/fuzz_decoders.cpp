// Sound decoders over arbitrary bytes: byte 0 is a sound format record, byte 1
// picks a seek target; the rest is the sound body, and also a clip's tag data
// for the stream readers. Seeking straight to a frame must give what rewinding
// and pulling gives (for MP3, whose seeks go by frame numbers, only that it
// runs).
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/audio/adpcm.hpp"
#include "core/audio/make_decoder.hpp"
#include "core/audio/tag_reader.hpp"

using namespace pennon_core::backend::audio;

namespace {

constexpr std::uint16_t kRates[4] = {5512, 11025, 22050, 44100};
constexpr std::size_t kLimit = 20000;

std::vector<Frame> pull(Decoder& d, std::size_t n) {
    std::vector<Frame> out;
    while (out.size() < n) {
        auto f = d.next();
        if (!f) break;
        out.push_back(*f);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::uint8_t b = data[0];
    auto compression = static_cast<swf::types::AudioCompression>(b >> 4);
    swf::types::SoundFormat format{compression, kRates[(b >> 2) & 3], (b & 1) != 0, (b & 2) != 0};
    auto body = std::make_shared<const std::vector<std::uint8_t>>(data + 2, data + size);
    std::uint32_t target = data[1] * 97u;

    auto d = make_seekable_decoder(format, std::make_unique<Cursor>(body));
    if (d) {
        auto all = pull(**d, kLimit);
        auto e = make_seekable_decoder(format, std::make_unique<Cursor>(body));
        (*e)->seek_to_sample_frame(target);
        auto rest = pull(**e, 64);
        // MP3 seeks by frame numbers, which a frame the library refuses
        // shifts against the samples pulled: only reached, not compared.
        const bool exact = compression != swf::types::AudioCompression::Mp3;
        for (std::size_t i = 0; exact && i < rest.size() && target + i < all.size(); ++i)
            if (rest[i] != all[target + i]) std::abort();
        if (exact && target < all.size() && rest.empty()) std::abort();
    }

    swf::types::SoundStreamHead head;
    head.stream_format = format;
    head.num_samples_per_block = 576;
    SwfSlice clip{body, 10, 0, body->size()};
    auto reader = std::make_unique<StreamTagReader>(clip, head);
    if (compression == swf::types::AudioCompression::Adpcm) {
        if (auto s = AdpcmBlockDecoder::make(std::move(reader), format.is_stereo, format.sample_rate))
            pull(**s, kLimit);
    } else if (auto s = make_decoder(format, std::move(reader))) {
        pull(**s, kLimit);
    }
    adpcm_block_is_silent(*body, format.is_stereo);
    return 0;
}
