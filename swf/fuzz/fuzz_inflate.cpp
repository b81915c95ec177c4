// The inflater against zlib on arbitrary input: the same output and the same
// ending (stream end, the same failure, or more input wanted) for every way
// of splitting the input and the output room. The first bytes choose:
//   [0] bit 0: the rest is data that zlib compresses first (level and
//       strategy from the other bits), bit 7 then flips one byte of it;
//   [1] the input pieces' most length (0: whole);
//   [2] the output room a call (0: all; odd: a new buffer each call, the last
//       ones kept as window).
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "swf/inflate.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kCap = 1 << 18;

struct Outcome {
    Bytes out;
    bool ended = false;
    std::string_view failure;
};

Outcome with_zlib(const Bytes& in) {
    Outcome o;
    o.out.resize(kCap);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = o.out.data();
    z.avail_out = kCap;
    const int rc = inflate(&z, Z_NO_FLUSH);
    o.out.resize(kCap - z.avail_out);
    o.ended = rc == Z_STREAM_END;
    static std::string text;
    if (rc == Z_DATA_ERROR) o.failure = text = z.msg ? z.msg : "";
    if (rc == Z_NEED_DICT) o.failure = "stream needs a preset dictionary";
    inflateEnd(&z);
    return o;
}

Outcome with_ours(const Bytes& in, std::size_t most_piece, std::size_t room, bool windowed) {
    Outcome o;
    swf::inflate::Inflater inflater;
    Bytes buf(windowed ? room : kCap);
    std::size_t pos = 0, fed = 0, end = 0;
    std::uint32_t state = static_cast<std::uint32_t>(most_piece * 2654435761u + room);
    for (;;) {
        if (fed == end && end < in.size()) {
            state = state * 1664525u + 1013904223u;
            const std::size_t piece = most_piece == 0 ? in.size() : 1 + (state >> 8) % most_piece;
            end = std::min(in.size(), end + piece);
        }
        if (windowed) pos = 0;
        const std::size_t cap = windowed ? std::min(room, kCap - o.out.size()) : std::min(kCap, pos + room);
        auto r = inflater.inflate({in.data() + fed, end - fed}, {buf.data(), pos, cap});
        const std::size_t produced = r ? r->produced : r.error().produced;
        if (windowed) {
            o.out.insert(o.out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(produced));
            inflater.keep_window({buf.data(), produced});
        } else {
            pos += produced;
        }
        if (!r) {
            o.failure = r.error().text;
            break;
        }
        fed += r->consumed;
        const std::size_t total = windowed ? o.out.size() : pos;
        if (inflater.total_out() != total) std::abort();
        if (r->status == swf::inflate::Status::StreamEnd) {
            o.ended = true;
            break;
        }
        if (r->status == swf::inflate::Status::NeedInput) {
            if (fed != end) std::abort();  // wanted input with input left
            if (end == in.size()) break;
        }
        if (r->status == swf::inflate::Status::OutputFull && total == kCap) break;
    }
    if (!windowed) o.out.assign(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(pos));
    return o;
}

Bytes compressed(const std::uint8_t* data, std::size_t size, int level, int strategy) {
    uLongf n = compressBound(static_cast<uLong>(size)) + 64;
    Bytes out(n);
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t mode = data[0], split = data[1], room = data[2];
    Bytes stream;
    if (mode & 1) {
        stream = compressed(data + 3, size - 3, (mode >> 1) % 10, (mode >> 5) % 4);
        if ((mode & 0x80) && !stream.empty()) stream[(split * 131u + room) % stream.size()] ^= room | 1;
    } else {
        stream.assign(data + 3, data + size);
    }
    const Outcome want = with_zlib(stream);
    const bool windowed = room & 1;
    const std::size_t room_bytes = room == 0 ? kCap : std::size_t{room} * 37;
    const Outcome got = with_ours(stream, split, room_bytes, windowed);
    if (got.ended != want.ended || got.failure != want.failure || got.out != want.out) std::abort();
    return 0;
}
