// A SWF's zlib body, decoded from the source's own bytes straight into the
// body buffer.
#include <algorithm>
#include <memory>
#include <new>

#include "base/log.hpp"
#include "swf/container.hpp"
#include "swf/inflate.hpp"

namespace swf::read {

namespace {

constexpr const char* kZlibBodyTarget = "swf::read";
constexpr std::string_view kBodyWhat = "a SWF's body";

// The decoder writes into the body in steps of this size, each zero-filled
// just before (the vector's only way to grow), so the fill stays in cache.
constexpr std::size_t kFillStep = 256 * 1024;
// The first admitted piece of a body whose input can't say what it holds.
constexpr std::uint64_t kFirstRoom = 64 * 1024;
// Input read for sources that can't show their bytes in place.
constexpr std::size_t kScratch = 64 * 1024;
// Deflate makes at most 1032 bytes of one; the margin covers the stream's tail.
constexpr std::uint64_t kMostRatio = 1032;
constexpr std::uint64_t kTailMargin = 4096;

class ZlibStream {
public:
    explicit ZlibStream(ByteSource& source) : source_(source) {}

    // Decodes into out.data[out.size, out.capacity) until it is full or the
    // stream ends, fails (logged) or runs out of input; the bytes written.
    std::size_t fill(inflate::Output out);
    bool ended() const { return ended_; }
    void keep_window(std::span<const std::uint8_t> earlier) { inflater_.keep_window(earlier); }

    // The most the rest of the input can still make, when the source knows
    // how much it holds.
    std::optional<std::uint64_t> max_remaining() const {
        if (ended_) return 0;
        const auto inner = source_.max_remaining();
        if (!inner) return std::nullopt;
        const std::uint64_t in = *inner + pending_.size() + 8;  // and the bit buffer's bytes
        if (in > (UINT64_MAX - kTailMargin) / kMostRatio) return std::nullopt;
        return in * kMostRatio + kTailMargin;
    }

private:
    ByteSource& source_;
    inflate::Inflater inflater_;
    std::span<const std::uint8_t> pending_;
    std::unique_ptr<std::uint8_t[]> scratch_;
    bool input_ended_ = false;
    bool ended_ = false;
};

std::size_t ZlibStream::fill(inflate::Output out) {
    std::size_t produced = 0;
    while (!ended_ && out.size + produced < out.capacity) {
        if (pending_.empty() && !input_ended_) {
            if (!scratch_) scratch_.reset(new std::uint8_t[kScratch]);
            auto view = source_.read_view({scratch_.get(), kScratch});
            if (!view) {
                if (view.error().kind() == Error::Kind::IoError &&
                    view.error().io_kind() == error::IoErrorKind::Interrupted)
                    continue;
                PENNON_ERROR(kZlibBodyTarget, "Error decompressing SWF: {}", view.error());
                ended_ = true;
                break;
            }
            // At the input's end the decoder still has its bit buffer to finish.
            if (view->empty()) input_ended_ = true;
            pending_ = *view;
        }
        auto r = inflater_.inflate(pending_, {out.data, out.size + produced, out.capacity});
        if (!r) {
            produced += r.error().produced;
            PENNON_ERROR(kZlibBodyTarget, "Error decompressing SWF: {}", r.error().text);
            ended_ = true;
            break;
        }
        pending_ = pending_.subspan(r->consumed);
        produced += r->produced;
        // The input ending before the stream leaves the body as what arrived.
        if (r->status == inflate::Status::StreamEnd || (r->status == inflate::Status::NeedInput && input_ended_))
            ended_ = true;
    }
    return produced;
}

bool reserve(std::vector<std::uint8_t>& buf, std::uint64_t total) {
    if (buf.capacity() >= total) return true;
    try {
        buf.reserve(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// Room for `admitted` bytes. The first room is the declared length, clamped
// to one admission piece and to what the input could make; input that can't
// say (a download) gets room by what arrived, its first admitted piece, so a
// few bytes declaring a huge body hold little. Later room doubles. Reserved
// room is touched only as admitted pieces fill it. When memory refuses the
// wide room, the admitted bytes alone may still fit.
bool room_for(std::vector<std::uint8_t>& buf, std::uint64_t admitted, std::uint64_t len,
              std::optional<std::uint64_t> bound) {
    if (buf.capacity() >= admitted) return true;
    std::uint64_t wide = buf.capacity() == 0 ? std::min<std::uint64_t>(len, bound ? kBodyPiece : admitted)
                                             : std::min<std::uint64_t>(len, std::uint64_t{buf.capacity()} * 2);
    if (bound) wide = std::min<std::uint64_t>(wide, buf.size() + *bound);
    wide = std::max(wide, admitted);
    return reserve(buf, wide) || (wide > admitted && reserve(buf, admitted));
}

}  // namespace

Result<SplitBody> zlib_body(ByteSource& source, std::uint32_t body_len, const AdmitFn& admit) {
    SplitBody body;
    ZlibStream z(source);
    if (body_len > 0) {
        // The movie header into its own bytes; matches reach back into it
        // through the decoder's window.
        body.head_len = z.fill({body.head.data(), 0, 1});
        if (body.head_len == 1) {
            const std::size_t want = std::min<std::size_t>(movie_header_len(body.head[0]), body_len);
            body.head_len += z.fill({body.head.data(), 1, want});
        }
        z.keep_window(body.head_bytes());
    }
    const std::uint64_t len = body_len - body.head_len;
    std::vector<std::uint8_t>& buf = body.tags;
    std::uint64_t admitted = 0;
    while (buf.size() < len && !z.ended()) {
        if (buf.size() == admitted) {
            // As for other bodies: never more than the input could still
            // make. A whole file asks for that at once; when memory refuses
            // it, or for input that can't say (a download), pieces go by what
            // the stream made so far. So a whole file and a download of it
            // end alike: a stream turning corrupt gives its bytes so far.
            const std::uint64_t rest = len - buf.size();
            const auto bound = z.max_remaining();
            std::uint64_t small =
                std::min<std::uint64_t>({rest, kBodyPiece, std::max<std::uint64_t>(buf.size(), kFirstRoom)});
            if (bound) small = std::min(small, *bound);
            std::uint64_t piece = bound ? std::min<std::uint64_t>({rest, kBodyPiece, *bound}) : small;
            if (piece == 0) break;
            if (!admit(piece)) {
                if (small >= piece || !admit(small)) return std::unexpected(Error::out_of_memory(kBodyWhat));
                piece = small;
            }
            admitted += piece;
            if (!room_for(buf, admitted, len, bound)) return std::unexpected(Error::out_of_memory(kBodyWhat));
        }
        const std::size_t old = buf.size();
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(admitted, old + kFillStep));
        buf.resize(step);
        buf.resize(old + z.fill({buf.data(), old, step}));
    }
    return body;
}

}  // namespace swf::read
