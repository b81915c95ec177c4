#include "core/audio/mp3.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "libav/packets.hpp"

namespace pennon_core::backend::audio {

namespace {

// A layer III frame's main data may begin up to 511 bytes back, in the
// main data of the frames before it; a frame's header and side information
// take 38 bytes at most.
constexpr std::size_t kReservoirBytes = 512;
constexpr std::size_t kFrameOverhead = 38;

}  // namespace

Mp3Decoder::Mp3Decoder(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

Mp3Decoder::~Mp3Decoder() {
    avcodec_free_context(&context_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    av_frame_free(&shown_);
}

std::expected<std::unique_ptr<Mp3Decoder>, mp3::Error> Mp3Decoder::make(std::unique_ptr<ByteSource> source) {
    pennon_libav::route_library_log_once();
    std::unique_ptr<Mp3Decoder> d(new Mp3Decoder(std::move(source)));
    d->cursor_ = d->source_->cursor();
    if (d->cursor_) d->pos_ = d->cursor_->position();
    auto found = d->find_frame();
    if (found && mp3::is_summary_frame(found->header, d->view().subspan(found->at, found->header.bytes))) {
        d->pos_ = found->at + found->header.bytes;
        found = d->find_frame();
    }
    if (!found) return std::unexpected(mp3::Error{mp3::Error::Kind::NoDefaultTrack, {}});
    // The decoder ffmpeg chooses for the first frame's layer (fixed point
    // for I and II, floating point for III); every frame of the stream has
    // that layer.
    static constexpr AVCodecID kIds[3] = {AV_CODEC_ID_MP1, AV_CODEC_ID_MP2, AV_CODEC_ID_MP3};
    const AVCodec* codec = avcodec_find_decoder(kIds[found->header.layer - 1]);
    if (!codec) return std::unexpected(mp3::Error::library("libavcodec has no decoder for the stream's layer"));
    d->context_ = avcodec_alloc_context3(codec);
    d->packet_ = av_packet_alloc();
    d->frame_ = av_frame_alloc();
    d->shown_ = av_frame_alloc();
    if (!d->context_ || !d->packet_ || !d->frame_ || !d->shown_)
        return std::unexpected(mp3::Error::library("out of memory"));
    d->context_->thread_count = 1;
    if (avcodec_open2(d->context_, codec, nullptr) < 0)
        return std::unexpected(mp3::Error::library("the MP3 decoder could not be opened"));
    d->first_ = found->header;
    d->first_at_ = found->at;
    d->pos_ = found->at;
    d->sample_rate_ = static_cast<std::uint16_t>(found->header.sample_rate);
    d->num_channels_ = found->header.channels;
    return d;
}

std::span<const std::uint8_t> Mp3Decoder::view() const {
    if (cursor_) return cursor_->bytes();
    return held_;
}

bool Mp3Decoder::ensure(std::size_t n) {
    if (cursor_) return pos_ <= cursor_->len() && cursor_->len() - pos_ >= n;
    if (held_.size() - pos_ >= n) return true;
    if (source_ended_) return false;
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = 0;
    // Exactly what is asked for: a source still growing is read no earlier
    // than the frame it holds is decoded.
    std::size_t have = held_.size();
    held_.resize(n);
    while (have < n) {
        const std::size_t got = source_->read(std::span(held_).subspan(have, n - have));
        if (got == 0) {
            source_ended_ = true;
            held_.resize(have);
            return false;
        }
        have += got;
    }
    return true;
}

std::optional<Mp3Decoder::Found> Mp3Decoder::find_frame() {
    bool skipped = false;
    for (;;) {
        if (!ensure(4)) return std::nullopt;
        std::span<const std::uint8_t> v = view().subspan(pos_);
        if (v[0] == 'T' && v[1] == 'A' && v[2] == 'G') {  // an ID3v1 tag
            if (!ensure(128)) return std::nullopt;
            pos_ += 128;
            continue;
        }
        if (v[0] == 'I' && ensure(10)) {
            if (const std::uint32_t tag = mp3::id3v2_length(view().subspan(pos_, 10))) {
                if (!ensure(tag)) return std::nullopt;
                pos_ += tag;
                continue;
            }
            v = view().subspan(pos_);
        }
        auto h = mp3::parse_header(v.first(4));
        if (h && (!first_ || h->same_stream(*first_))) {
            // After bytes that were no frame, and for the first, the next
            // header confirms the sync, where the source goes on. Otherwise
            // a source that is not a cursor gives the rest of the frame
            // straight to its packet (take_frame).
            const bool confirm = skipped || !first_;
            if ((cursor_ || confirm) && !ensure(h->bytes)) return std::nullopt;  // cut short at the end
            bool confirmed = true;
            if (confirm && ensure(h->bytes + 4)) {
                auto after = mp3::parse_header(view().subspan(pos_ + h->bytes, 4));
                confirmed = after && after->same_stream(*h);
            }
            if (confirmed) return Found{*h, pos_};
        }
        ++pos_;
        skipped = true;
    }
}

void Mp3Decoder::consume(const Found& f) {
    if (cursor_ && frame_number_ == index_.size()) index_.push_back(f.at);
    ++frame_number_;
    pos_ = f.at + f.header.bytes;
}

bool Mp3Decoder::take_frame(const Found& f, std::span<std::uint8_t> out) {
    if (cursor_) {
        std::memcpy(out.data(), view().data() + f.at, out.size());
        consume(f);
        return true;
    }
    const std::size_t held = std::min(held_.size() - f.at, out.size());
    std::memcpy(out.data(), held_.data() + f.at, held);
    pos_ = f.at + held;
    ++frame_number_;
    if (held == out.size()) return true;
    if (source_->read_exact(out.subspan(held))) return true;
    source_ended_ = true;
    return false;
}

bool Mp3Decoder::refill() {
    for (;;) {
        auto f = find_frame();
        if (!f) {
            is_finished_ = true;
            return false;
        }
        auto into = buffers_.prepare(packet_, f->header.bytes);
        if (into.empty()) {
            is_finished_ = true;
            return false;
        }
        if (!take_frame(*f, into)) {  // cut short at the end
            av_packet_unref(packet_);
            is_finished_ = true;
            return false;
        }
        const bool drop = discard_ > 0;
        if (drop) --discard_;
        // A damaged frame is refused and skipped; the stream goes on.
        const bool sent = avcodec_send_packet(context_, packet_) >= 0;
        av_packet_unref(packet_);
        if (!sent) continue;
        bool got = false;
        while (avcodec_receive_frame(context_, frame_) == 0) {
            if (!drop) {
                take_samples();
                got = !frames_.empty();
                // The buffer may refer to this frame's planes: kept until the next.
                std::swap(frame_, shown_);
            }
            av_frame_unref(frame_);
        }
        if (got) return true;
    }
}

void Mp3Decoder::take_samples() {
    const int channels = frame_->ch_layout.nb_channels;
    const auto count = static_cast<std::size_t>(frame_->nb_samples);
    if (channels < 1 || channels > 2 || count == 0) return frames_.clear();
    const int last = channels - 1;
    if (frame_->format == AV_SAMPLE_FMT_FLTP) {
        const auto* planes = reinterpret_cast<const float* const*>(frame_->extended_data);
        return frames_.refer_planar_stereo(planes[0], planes[last], count);
    }
    if (frame_->format == AV_SAMPLE_FMT_S16P) {
        const auto* planes = reinterpret_cast<const std::int16_t* const*>(frame_->extended_data);
        return frames_.assign_planar_stereo(planes[0], planes[last], count);
    }
    frames_.clear();
}

std::optional<Frame> Mp3Decoder::next_after_refill() {
    while (!is_finished_ && refill())
        if (auto f = frames_.take()) return f;
    return std::nullopt;
}

std::size_t Mp3Decoder::read_frames(std::span<Frame> out) {
    if (out.empty()) return 0;
    while (frames_.empty())
        if (is_finished_ || !refill()) return 0;
    return frames_.take_into(out);
}

std::size_t Mp3Decoder::advance_by(std::size_t n) {
    for (;;) {
        n = frames_.skip(n);
        if (n == 0 || is_finished_ || !refill()) return n;
    }
}

void Mp3Decoder::seek_to_sample_frame(std::uint32_t target) {
    frames_.clear();
    if (!cursor_ || !first_) {
        // Only forward on a source that cannot go back.
        advance_by(target);
        return;
    }
    is_finished_ = false;
    const std::size_t per_frame = first_->samples;
    const std::size_t k = target / per_frame;
    pos_ = index_.empty() ? first_at_ : index_.back();
    frame_number_ = index_.empty() ? 0 : index_.size() - 1;
    while (index_.size() <= k) {
        auto f = find_frame();
        if (!f) break;
        consume(*f);
    }
    if (index_.size() <= k) {
        pos_ = cursor_->len();
        frame_number_ = index_.size();
        is_finished_ = true;
        return;
    }
    // Frame k - 1 leaves the overlap of its transform and the filter bank's
    // history that frame k starts from; the frames before it hold the main
    // data it may reach back into.
    std::size_t start = k > 0 ? k - 1 : 0;
    std::size_t main_bytes = 0;
    while (start > 0 && main_bytes < kReservoirBytes) {
        --start;
        const std::size_t size = index_[start + 1] - index_[start];
        main_bytes += size > kFrameOverhead ? size - kFrameOverhead : 0;
    }
    avcodec_flush_buffers(context_);
    pos_ = index_[start];
    frame_number_ = start;
    discard_ = k - start;
    advance_by(target - k * per_frame);
}

std::uint64_t Mp3Decoder::length() {
    if (!cursor_ || !first_) return 0;
    const std::size_t pos = pos_, number = frame_number_;
    pos_ = index_.empty() ? first_at_ : index_.back();
    frame_number_ = index_.empty() ? 0 : index_.size() - 1;
    while (auto f = find_frame()) consume(*f);
    pos_ = pos;
    frame_number_ = number;
    return std::uint64_t{index_.size()} * first_->samples;
}

}  // namespace pennon_core::backend::audio
