#include "core/audio/aac.hpp"

#include <neaacdec.h>

#include <cstring>

namespace pennon_core::backend::audio {

namespace {

// A two-byte AudioSpecificConfig for AAC LC at a rate and channel count.
std::vector<std::uint8_t> make_config(std::uint32_t rate, std::uint8_t channels) {
    static constexpr std::uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                 22050, 16000, 12000, 11025, 8000,  7350};
    std::uint32_t index = 15;
    for (std::uint32_t i = 0; i < 13; ++i)
        if (kRates[i] == rate) index = i;
    std::uint64_t bits = 2;  // object type: AAC LC
    int n = 5;
    bits = (bits << 4) | index;
    n += 4;
    if (index == 15) {
        bits = (bits << 24) | rate;
        n += 24;
    }
    bits = (bits << 4) | channels;
    n += 4;
    bits <<= 3;  // frame length, core coder and extension flags: 0
    n += 3;
    int bytes = (n + 7) / 8;
    bits <<= bytes * 8 - n;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bytes));
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * (bytes - 1 - i)));
    return out;
}

}  // namespace

AacSubstreamDecoder::AacSubstreamDecoder(void* handle, Substream substream)
    : handle_(handle), reader_(std::move(substream), swf::types::AudioCompression::Aac, true) {}

AacSubstreamDecoder::~AacSubstreamDecoder() { NeAACDecClose(static_cast<NeAACDecHandle>(handle_)); }

std::expected<std::unique_ptr<AacSubstreamDecoder>, AacError> AacSubstreamDecoder::make(
    Substream substream, std::uint16_t sample_rate, bool is_stereo,
    const std::optional<std::vector<std::uint8_t>>& codec_config) {
    NeAACDecHandle h = NeAACDecOpen();
    if (!h) return std::unexpected(AacError::NotOpened);
    NeAACDecConfigurationPtr cfg = NeAACDecGetCurrentConfiguration(h);
    cfg->defObjectType = LC;
    cfg->defSampleRate = sample_rate;
    cfg->outputFormat = FAAD_FMT_16BIT;
    cfg->downMatrix = 1;
    cfg->dontUpSampleImplicitSBR = 1;
    NeAACDecSetConfiguration(h, cfg);

    std::vector<std::uint8_t> config = codec_config ? *codec_config : make_config(sample_rate, is_stereo ? 2 : 1);
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (config.empty() ||
        NeAACDecInit2(h, config.data(), static_cast<unsigned long>(config.size()), &rate, &channels) < 0) {
        NeAACDecClose(h);
        return std::unexpected(AacError::InvalidConfiguration);
    }
    std::unique_ptr<AacSubstreamDecoder> d(new AacSubstreamDecoder(h, std::move(substream)));
    d->sample_rate_ = static_cast<std::uint16_t>(rate);
    d->channels_ = channels;
    return d;
}

std::optional<Frame> AacSubstreamDecoder::next() {
    for (;;) {
        if (position_ < buffer_.size()) {
            if (channels_ == 2 && position_ + 1 < buffer_.size()) {
                Frame f{buffer_[position_], buffer_[position_ + 1]};
                position_ += 2;
                return f;
            }
            std::int16_t s = buffer_[position_++];
            return Frame{s, s};
        }
        if (is_finished_) return std::nullopt;
        is_finished_ = true;
        position_ = 0;
        buffer_.clear();
        while (auto chunk = reader_.next()) {
            auto bytes = chunk->data();
            packet_.assign(bytes.bytes().begin(), bytes.bytes().end());
            NeAACDecFrameInfo info;
            void* out = NeAACDecDecode(static_cast<NeAACDecHandle>(handle_), &info, packet_.data(),
                                       static_cast<unsigned long>(packet_.size()));
            if (info.error != 0 || !out) continue;
            channels_ = info.channels;
            sample_rate_ = static_cast<std::uint16_t>(info.samplerate);
            buffer_.resize(info.samples);
            // The decoder's first frame holds no samples: nothing to copy.
            if (info.samples > 0) std::memcpy(buffer_.data(), out, info.samples * sizeof(std::int16_t));
            is_finished_ = false;
            break;
        }
    }
}

}  // namespace pennon_core::backend::audio
