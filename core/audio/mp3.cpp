#include "core/audio/mp3.hpp"

#include <mpg123.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <utility>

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
    if (handle_) mpg123_delete(handle_);
}

std::expected<std::unique_ptr<Mp3Decoder>, mp3::Error> Mp3Decoder::make(std::unique_ptr<ByteSource> source) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    std::unique_ptr<Mp3Decoder> d(new Mp3Decoder(std::move(source)));
    d->cursor_ = d->source_->cursor();
    if (d->cursor_) d->pos_ = d->cursor_->position();
    auto found = d->find_frame();
    if (found && mp3::is_summary_frame(found->header, d->view().subspan(found->at, found->header.bytes))) {
        d->pos_ = found->at + found->header.bytes;
        found = d->find_frame();
    }
    if (!found) return std::unexpected(mp3::Error{mp3::Error::Kind::NoDefaultTrack, {}});
    int err = MPG123_OK;
    d->handle_ = mpg123_new(nullptr, &err);
    if (!d->handle_) {
        const char* text = mpg123_plain_strerror(err);
        return std::unexpected(mp3::Error::library(text ? text : "the MP3 decoder could not be made"));
    }
    mpg123_handle* h = d->handle_;
    // Whole frames are fed, so each decodes as soon as it is in; positions
    // count every frame's samples, the codec's delay included, as ffmpeg
    // gives them; the pool keeps feeding free of allocations.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD, 0);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(h, MPG123_FEEDPOOL, 4, 0);
    mpg123_param(h, MPG123_FEEDBUFFER, 4096, 0);
    mpg123_format_none(h);
    if (mpg123_format(h, found->header.sample_rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
        return std::unexpected(mp3::Error::library("libmpg123 gives no float output at the stream's rate"));
    d->first_ = found->header;
    d->first_at_ = found->at;
    d->pos_ = found->at;
    if (!d->open_feed()) return std::unexpected(mp3::Error::library("the MP3 decoder could not be opened"));
    d->sample_rate_ = static_cast<std::uint16_t>(found->header.sample_rate);
    d->num_channels_ = found->header.channels;
    return d;
}

bool Mp3Decoder::open_feed() {
    // The output format stays as it was; the library tells it again only when
    // it changes.
    return mpg123_open_feed(handle_) == MPG123_OK;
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

bool Mp3Decoder::feed_frame(const Found& f) {
    // The frame starts at pos_; a source that is not a cursor reads the rest
    // of it into what it holds, which may move it to the front.
    if (!ensure(f.header.bytes)) return false;
    const Found here{f.header, pos_};
    const bool fed = mpg123_feed(handle_, view().data() + here.at, here.header.bytes) == MPG123_OK;
    consume(here);
    return fed;
}

bool Mp3Decoder::refill() {
    for (;;) {
        auto f = find_frame();
        if (!f || !feed_frame(*f)) {  // the end, or a frame cut short there
            is_finished_ = true;
            return false;
        }
        const bool drop = discard_ > 0;
        if (drop) --discard_;
        bool got = false;
        for (;;) {
            off_t number = 0;
            unsigned char* audio = nullptr;
            std::size_t bytes = 0;
            const int r = mpg123_decode_frame(handle_, &number, &audio, &bytes);
            if (r == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(handle_, &rate, &channels, &encoding);
                output_channels_ = static_cast<std::uint8_t>(channels);
                continue;
            }
            // Wanting the next frame, or a damaged one that gives nothing: the
            // stream goes on with the next.
            if (r != MPG123_OK) break;
            if (!drop && bytes > 0) {
                // The buffer refers to the library's output, kept until the next decode.
                take_samples(reinterpret_cast<const float*>(audio), bytes);
                got = !frames_.empty();
            }
        }
        if (got) return true;
    }
}

void Mp3Decoder::take_samples(const float* samples, std::size_t bytes) {
    const std::size_t count = bytes / sizeof(float);
    if (output_channels_ == 1) return frames_.refer_planar_stereo(samples, samples, count);
    if (output_channels_ == 2) return frames_.refer_interleaved_stereo(samples, count / 2);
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
    // The library's synthesis filter keeps its history in a ring of 16
    // places, one step per 32 samples, and the place changes how its sums
    // round: the restart lands on a frame where the ring is where it is when
    // played from the first, so the decode after it is the same to the bit.
    const std::size_t steps = per_frame / 32;
    const std::size_t in_phase = 16 / std::gcd(steps, std::size_t{16});
    start -= start % in_phase;
    discard_ = k - start;
    if (!open_feed()) {
        is_finished_ = true;
        return;
    }
    pos_ = index_[start];
    frame_number_ = start;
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
