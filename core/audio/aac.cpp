#include "core/audio/aac.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "libav/libav.hpp"

#include "libav/packets.hpp"

namespace pennon_core::backend::audio {

namespace {
// The libraries opened by the first make().
const pennon_libav::Libav& av() { return pennon_libav::loaded(); }

constexpr std::uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                      22050, 16000, 12000, 11025, 8000,  7350};

// A two-byte AudioSpecificConfig for AAC LC at a rate and channel count.
std::vector<std::uint8_t> make_config(std::uint32_t rate, std::uint8_t channels) {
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

// Reads an AudioSpecificConfig's fields, most significant bit first; 0 past
// its end.
class ConfigBits {
public:
    explicit ConfigBits(const std::vector<std::uint8_t>& config) : config_(config) {}
    std::uint32_t read(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit_) {
            if (bit_ / 8 >= config_.size()) return 0;
            v = (v << 1) | ((config_[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
        }
        return v;
    }
    std::uint32_t object_type() {
        const std::uint32_t t = read(5);
        return t == 31 ? 32 + read(6) : t;
    }
    std::uint32_t rate() {
        const std::uint32_t index = read(4);
        return index == 15 ? read(24) : index < 13 ? kRates[index] : 0;
    }
    std::size_t position() const { return bit_; }

private:
    const std::vector<std::uint8_t>& config_;
    std::size_t bit_ = 0;
};

// The output rate an AudioSpecificConfig gives (its SBR rate when it signals
// SBR), 0 when it gives none: the library learns it only from the first frame.
std::uint32_t config_rate(const std::vector<std::uint8_t>& config) {
    ConfigBits bits(config);
    const std::uint32_t type = bits.object_type();
    std::uint32_t out = bits.rate();
    bits.read(4);  // channel configuration
    if (type == 5 || type == 29) out = bits.rate();
    return out;
}

// A stream whose configuration names plain AAC LC plays at that rate, any SBR
// data in its frames skipped (as faad2 did when told not to upsample implicit
// SBR): the mixer has fixed its conversion from the configuration's rate
// before the first frame is decoded. libavcodec keeps to that rate when the
// configuration says outright that no SBR follows, so that is appended: the
// backward-compatible extension's sync word 0x2B7, the SBR object type, and
// its flag 0. Configurations with more (a program config element, an
// extension already there) are left as they are.
std::vector<std::uint8_t> without_implicit_sbr(std::vector<std::uint8_t> config) {
    ConfigBits bits(config);
    if (bits.object_type() != 2 || bits.rate() == 0) return config;
    if (bits.read(4) == 0) return config;  // channels from a program config element
    bits.read(1);                          // frame length
    if (bits.read(1) != 0) return config;  // depends on a core coder
    if (bits.read(1) != 0) return config;  // extension flag
    const std::size_t used = bits.position();
    if (config.size() * 8 < used || config.size() * 8 - used >= 16) return config;
    std::vector<std::uint8_t> out((used + 17 + 7) / 8, 0);
    std::size_t at = 0;
    auto put = [&](std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i, ++at)
            if ((value >> i) & 1u) out[at / 8] |= static_cast<std::uint8_t>(0x80u >> (at % 8));
    };
    ConfigBits again(config);
    for (std::size_t i = 0; i < used; ++i) put(again.read(1), 1);
    put(0x2B7, 11);
    put(5, 5);
    put(0, 1);
    return out;
}

// Each channel's share of the left and right outputs when there are more than
// two: centre and surrounds at -3 dB, low frequency left out, each side's
// gains summing to one so the mix cannot clip more than its loudest channel.
void downmix_gains(const AVChannelLayout& layout, std::vector<float>& left, std::vector<float>& right) {
    constexpr float kHalfPower = 0.70710678f;
    const int n = layout.nb_channels;
    left.assign(static_cast<std::size_t>(n), 0.0f);
    right.assign(static_cast<std::size_t>(n), 0.0f);
    float left_sum = 0, right_sum = 0;
    for (int c = 0; c < n; ++c) {
        float l = 0, r = 0;
        switch (av().av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(c))) {
            case AV_CHAN_FRONT_LEFT: l = 1; break;
            case AV_CHAN_FRONT_RIGHT: r = 1; break;
            case AV_CHAN_FRONT_CENTER: l = r = kHalfPower; break;
            case AV_CHAN_BACK_LEFT:
            case AV_CHAN_SIDE_LEFT: l = kHalfPower; break;
            case AV_CHAN_BACK_RIGHT:
            case AV_CHAN_SIDE_RIGHT: r = kHalfPower; break;
            case AV_CHAN_BACK_CENTER: l = r = 0.5f; break;
            default: break;
        }
        left[static_cast<std::size_t>(c)] = l, right[static_cast<std::size_t>(c)] = r;
        left_sum += l, right_sum += r;
    }
    for (int c = 0; c < n; ++c) {
        if (left_sum > 0) left[static_cast<std::size_t>(c)] /= left_sum;
        if (right_sum > 0) right[static_cast<std::size_t>(c)] /= right_sum;
    }
}

}  // namespace

AacSubstreamDecoder::AacSubstreamDecoder(AVCodecContext* context, Substream substream)
    : context_(context), reader_(std::move(substream), swf::types::AudioCompression::Aac, true) {}

AacSubstreamDecoder::~AacSubstreamDecoder() {
    av().avcodec_free_context(&context_);
    av().av_packet_free(&packet_);
    av().av_frame_free(&frame_);
    av().av_frame_free(&shown_);
}

std::expected<std::unique_ptr<AacSubstreamDecoder>, AacError> AacSubstreamDecoder::make(
    Substream substream, std::uint16_t sample_rate, bool is_stereo,
    const std::optional<std::vector<std::uint8_t>>& codec_config) {
    if (!pennon_libav::load()) return std::unexpected(AacError::NotOpened);
    pennon_libav::route_library_log_once();
    const AVCodec* codec = av().avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!codec) return std::unexpected(AacError::NotOpened);
    AVCodecContext* context = av().avcodec_alloc_context3(codec);
    if (!context) return std::unexpected(AacError::NotOpened);
    std::unique_ptr<AacSubstreamDecoder> d(new AacSubstreamDecoder(context, std::move(substream)));
    d->packet_ = av().av_packet_alloc();
    d->frame_ = av().av_frame_alloc();
    d->shown_ = av().av_frame_alloc();
    if (!d->packet_ || !d->frame_ || !d->shown_) return std::unexpected(AacError::NotOpened);

    std::vector<std::uint8_t> config = codec_config ? *codec_config : make_config(sample_rate, is_stereo ? 2 : 1);
    if (config.empty()) return std::unexpected(AacError::InvalidConfiguration);
    config = without_implicit_sbr(std::move(config));
    // The library reads past the end of its input by design: the configuration
    // goes in with the padding it asks for.
    auto* extradata = static_cast<std::uint8_t*>(av().av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!extradata) return std::unexpected(AacError::NotOpened);
    std::memcpy(extradata, config.data(), config.size());
    context->extradata = extradata;
    context->extradata_size = static_cast<int>(config.size());
    context->thread_count = 1;
    if (av().avcodec_open2(context, codec, nullptr) < 0 || context->ch_layout.nb_channels < 1)
        return std::unexpected(AacError::InvalidConfiguration);
    const std::uint32_t rate =
        context->sample_rate > 0 ? static_cast<std::uint32_t>(context->sample_rate) : config_rate(config);
    if (rate == 0 || rate > 65535) return std::unexpected(AacError::InvalidConfiguration);
    d->sample_rate_ = static_cast<std::uint16_t>(rate);
    d->channels_ = static_cast<std::uint8_t>(std::min(context->ch_layout.nb_channels, 2));
    return d;
}

std::optional<Frame> AacSubstreamDecoder::next_after_decode() {
    while (decode_next())
        if (auto f = frames_.take()) return f;
    return std::nullopt;
}

std::size_t AacSubstreamDecoder::read_frames(std::span<Frame> out) {
    if (out.empty()) return 0;
    while (frames_.empty())
        if (!decode_next()) return 0;
    return frames_.take_into(out);
}

bool AacSubstreamDecoder::decode_next() {
    if (is_finished_) return false;
    while (auto chunk = reader_.next()) {
        auto bytes = chunk->data().bytes();
        if (bytes.empty()) continue;
        // A damaged chunk is refused and skipped; the stream goes on.
        const bool sent = buffers_.load(packet_, bytes) && av().avcodec_send_packet(context_, packet_) >= 0;
        av().av_packet_unref(packet_);
        if (!sent) continue;
        bool got = false;
        while (av().avcodec_receive_frame(context_, frame_) == 0) {
            // The first frame is the encoder's priming, which other players
            // leave out too.
            if (primed_) {
                take_samples();
                got = true;
                // The buffer may refer to this frame's planes: kept until the next.
                std::swap(frame_, shown_);
            }
            primed_ = true;
            av().av_frame_unref(frame_);
        }
        if (got) return true;
    }
    is_finished_ = true;
    return false;
}

void AacSubstreamDecoder::take_samples() {
    const auto* planes = reinterpret_cast<const float* const*>(frame_->extended_data);
    const int channels = frame_->ch_layout.nb_channels;
    const auto count = static_cast<std::size_t>(frame_->nb_samples);
    if (frame_->format != AV_SAMPLE_FMT_FLTP || channels < 1 || count == 0) return frames_.clear();
    if (frame_->sample_rate > 0 && frame_->sample_rate <= 65535)
        sample_rate_ = static_cast<std::uint16_t>(frame_->sample_rate);
    channels_ = static_cast<std::uint8_t>(std::min(channels, 2));
    if (channels <= 2) return frames_.refer_planar_stereo(planes[0], planes[channels - 1], count);
    if (static_cast<int>(left_gains_.size()) != channels) downmix_gains(frame_->ch_layout, left_gains_, right_gains_);
    frames_.assign_planar(planes, count, left_gains_, right_gains_);
}

}  // namespace pennon_core::backend::audio
