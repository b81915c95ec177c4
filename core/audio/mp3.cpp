#include "core/audio/mp3.hpp"

#include <algorithm>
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

Mp3Decoder::~Mp3Decoder() = default;

std::expected<std::unique_ptr<Mp3Decoder>, mp3::Error> Mp3Decoder::make(std::unique_ptr<ByteSource> source,
                                                                        std::optional<mp3::Library> library) {
    std::unique_ptr<Mp3Decoder> d(new Mp3Decoder(std::move(source)));
    d->cursor_ = d->source_->cursor();
    if (d->cursor_) d->pos_ = d->cursor_->position();
    auto found = d->find_frame();
    if (found && mp3::is_summary_frame(found->header, d->view().subspan(found->at, found->header.bytes))) {
        d->pos_ = found->at + found->header.bytes;
        found = d->find_frame();
    }
    if (!found) return std::unexpected(mp3::Error{mp3::Error::Kind::NoDefaultTrack, {}});
    d->library_ = library.value_or(mp3::faster_library(found->header));
    auto frames =
        d->library_ == mp3::Library::Libavcodec ? mp3::open_libavcodec(found->header) : mp3::open_mpg123(found->header);
    if (!frames && d->library_ == mp3::Library::Libavcodec && !library) {
        // Without libavcodec on the machine, the other decodes as well.
        d->library_ = mp3::Library::Mpg123;
        frames = mp3::open_mpg123(found->header);
    }
    if (!frames) return std::unexpected(frames.error());
    d->library_frames_ = std::move(*frames);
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
        }
        // Asking for ten bytes may have moved the held bytes, also when the
        // source had fewer.
        v = view().subspan(pos_);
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

std::optional<std::span<const std::uint8_t>> Mp3Decoder::take_frame(const Found& f) {
    // The frame starts at pos_; a source that is not a cursor reads the rest
    // of it into what it holds, which may move it to the front.
    if (!ensure(f.header.bytes)) return std::nullopt;
    const Found here{f.header, pos_};
    consume(here);
    return view().subspan(here.at, here.header.bytes);
}

bool Mp3Decoder::refill() {
    for (;;) {
        auto f = find_frame();
        auto frame = f ? take_frame(*f) : std::nullopt;
        if (!frame) {  // the end, or a frame cut short there
            is_finished_ = true;
            return false;
        }
        const bool keep = discard_ == 0;
        if (!keep) --discard_;
        if (library_frames_->decode(*frame, keep, frames_) && keep) return true;
    }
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
    // Both libraries' synthesis filters keep their history in a ring of 16
    // places, one step per 32 samples, and in libmpg123 the place changes
    // how its sums round: the restart lands on a frame where the ring is
    // where it is when played from the first, so the decode after it is the
    // same to the bit.
    const std::size_t steps = per_frame / 32;
    const std::size_t in_phase = 16 / std::gcd(steps, std::size_t{16});
    start -= start % in_phase;
    discard_ = k - start;
    if (!library_frames_->restart()) {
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
