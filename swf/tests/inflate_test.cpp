// The inflater against zlib: real streams from ImageMagick, ffmpeg and Python,
// random data at every level and strategy, every way of splitting the input
// and the output, and damaged streams failing as zlib fails them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "swf/adler32.hpp"
#include "swf/inflate.hpp"

namespace inflate_test {

namespace {

using Bytes = std::vector<std::uint8_t>;
using swf::inflate::Inflater;
using swf::inflate::Output;
using swf::inflate::Status;

// The common form in which both decoders report, so that expect_same can compare them. When
// `ended` is false and `failure` is empty, the decoder stopped without an error: the input ran out
// or the output reached its cap.
struct Outcome {
    Bytes out;
    bool ended = false;   // the stream and its check value ended
    std::string failure;  // zlib's words; empty unless it failed
};

// zlib in one call, all input and one output buffer: its distance check is
// then against all output so far, however small the stream's window.
Outcome zlib_inflate(const Bytes& in, std::size_t cap) {
    Outcome o;
    o.out.resize(cap);
    // Zeroed because inflateInit reads zalloc, zfree and opaque, where null selects zlib's own
    // allocator.
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = o.out.data();
    z.avail_out = static_cast<uInt>(cap);
    // A cut stream gives Z_OK here, or Z_BUF_ERROR when no progress was possible, as with empty
    // input. Neither counts as a failure, so such an outcome has both `ended` false and `failure`
    // empty.
    const int rc = inflate(&z, Z_NO_FLUSH);
    o.out.resize(cap - z.avail_out);
    o.ended = rc == Z_STREAM_END;
    if (rc == Z_DATA_ERROR) o.failure = z.msg ? z.msg : "data error";
    // zlib returns this as a separate code and not as a data error, so the words are set here. The
    // inflater has to use the same ones for the two outcomes to compare equal.
    if (rc == Z_NEED_DICT) o.failure = "stream needs a preset dictionary";
    inflateEnd(&z);
    return o;
}

// Compresses in a single call. Z_FINISH gives Z_STREAM_END at once only if the whole result fits,
// so the buffer is sized by deflateBound, asked after deflateInit2 so that it reckons with the
// chosen level, window and memory. The defaults give a zlib header and a 32 KiB window.
Bytes deflate_with(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY, int wbits = 15, int mem = 8) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, wbits, mem, strategy), Z_OK);
    Bytes out(deflateBound(&z, data.size()) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// The two ways in which earlier output stays within reach of a back-reference. InPlace leaves it
// in the buffer in front of `pos`. Windowed overwrites it on the next call, so ours() hands each
// piece to keep_window first.
enum class Room {
    InPlace,  // one buffer whose room grows by `out_step` a call
    Windowed  // a new buffer of `out_step` bytes each call, the last kept as window
};

// Ours, the input given in pieces of in_split(i) bytes, the output room as
// `room` says. At most `cap` bytes out.
Outcome ours(const Bytes& in, const std::function<std::size_t(std::size_t)>& in_split, Room room, std::size_t out_step,
             std::size_t cap) {
    Outcome o;
    Inflater inflater;
    Bytes buf(room == Room::InPlace ? cap : out_step);
    // `pos` is the write position in `buf`, `fed` the input consumed so far and `piece_end` the
    // end of the input offered so far. fed <= piece_end <= in.size() holds throughout.
    std::size_t pos = 0, fed = 0, piece_end = 0;
    for (std::size_t call = 0;; ++call) {
        // A new piece is added only when the last one is used up, so a call that stopped for lack
        // of room is offered the rest of its piece again. The minimum of 1 keeps a split of 0 from
        // looping forever on empty input.
        if (fed == piece_end && piece_end < in.size())
            piece_end = std::min(in.size(), piece_end + std::max<std::size_t>(1, in_split(call)));
        std::size_t room_end;
        if (room == Room::InPlace) {
            room_end = std::min(cap, pos + out_step);
        } else {
            pos = 0;
            // The last window shrinks to what the cap leaves. With out_step 300 and a cap of 301
            // the rooms are 300 and then 1.
            room_end = std::min(out_step, cap - o.out.size());
        }
        auto r = inflater.inflate({in.data() + fed, piece_end - fed}, Output{buf.data(), pos, room_end});
        if (!r) {
            // The error tells how many bytes were written before the fault. They are kept, because
            // zlib also delivers the output in front of a fault and expect_same compares it.
            if (room == Room::Windowed) o.out.insert(o.out.end(), buf.begin(), buf.begin() + r.error().produced);
            else pos += r.error().produced;
            o.failure = r.error().text;
            break;
        }
        fed += r->consumed;
        if (room == Room::Windowed) {
            o.out.insert(o.out.end(), buf.begin(), buf.begin() + r->produced);
            // Must come before the next call reuses `buf` from position 0. With an out_step of 1
            // the window arrives one byte at a time, and a match at distance 3 reaches back over
            // three such pieces.
            inflater.keep_window({buf.data(), r->produced});
        } else {
            pos += r->produced;
        }
        const std::size_t total = room == Room::InPlace ? pos : o.out.size();
        // The inflater's own running total must agree with the sum of `produced` after each
        // successful call, in both kinds of room.
        EXPECT_EQ(inflater.total_out(), total);
        if (r->status == Status::StreamEnd) {
            o.ended = true;
            break;
        }
        // Wanting input is legitimate only once the offered piece is used up. If that piece was
        // also the last, the loop leaves with neither `ended` nor `failure` set, which is how
        // zlib_inflate reports a cut stream.
        if (r->status == Status::NeedInput) {
            EXPECT_EQ(fed, piece_end) << "wanted input with input left";
            if (piece_end == in.size()) break;  // cut short
        }
        // A full room below the cap is normal, and the next call gets more. At the cap the loop
        // must stop, since further calls would have no room to write into.
        if (r->status == Status::OutputFull && total == cap) break;
    }
    // Windowed has collected its output on the way. InPlace still holds it in `buf`, which is as
    // large as the cap, so just the first `pos` bytes count.
    if (room == Room::InPlace) o.out.assign(buf.begin(), buf.begin() + pos);
    return o;
}

// The plainest way through: the first piece is the whole input and the first room is the whole
// cap.
Outcome ours_whole(const Bytes& in, std::size_t cap) {
    return ours(
        in, [&](std::size_t) { return in.size(); }, Room::InPlace, cap, cap);
}

void expect_same(const Outcome& a, const Outcome& b, const std::string& what) {
    EXPECT_EQ(a.ended, b.ended) << what;
    EXPECT_EQ(a.failure, b.failure) << what;
    // ASSERT leaves this helper when the sizes differ, before std::mismatch walks `b` over the
    // length of `a`. The calling test goes on.
    ASSERT_EQ(a.out.size(), b.out.size()) << what;
    EXPECT_TRUE(a.out == b.out) << what << ": first difference at "
                                << (std::mismatch(a.out.begin(), a.out.end(), b.out.begin()).first - a.out.begin());
}

Bytes read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// The zlib stream of a PNG file: its IDAT chunks' data joined.
Bytes png_stream(const Bytes& png) {
    Bytes z;
    // Skips the 8-byte PNG signature, so that `pos` stands on the first chunk.
    std::size_t pos = 8;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes besides
    // the data. The CRC is not checked here.
    while (pos + 12 <= png.size()) {
        // The length is big-endian: bytes 00 00 20 00 give 8192.
        const std::uint32_t len = std::uint32_t{png[pos]} << 24 | png[pos + 1] << 16 | png[pos + 2] << 8 | png[pos + 3];
        if (std::memcmp(&png[pos + 4], "IDAT", 4) == 0)
            z.insert(z.end(), png.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                     png.begin() + static_cast<std::ptrdiff_t>(pos + 8 + len));
        // Steps over the whole chunk whatever its type. An IHDR with 13 bytes of data at 8 puts
        // the next chunk at 8 + 12 + 13 = 33.
        pos += 12 + len;
    }
    return z;
}

std::vector<std::pair<std::string, Bytes>> corpus() {
    std::vector<std::pair<std::string, Bytes>> streams;
    for (const auto& e : std::filesystem::directory_iterator(INFLATE_CORPUS)) {
        const auto ext = e.path().extension();
        if (ext == ".png") streams.emplace_back(e.path().filename(), png_stream(read_file(e.path())));
        if (ext == ".zz") streams.emplace_back(e.path().filename(), read_file(e.path()));
    }
    // Directory order is unspecified. Sorting by name lets a test with a fixed seed pick the same
    // streams on each run over the same files.
    std::sort(streams.begin(), streams.end());
    return streams;
}

// Output cap of 8 MiB for corpus streams. A stream that inflates to more would not end in
// zlib_inflate, and the test would stop at its check of `ended`.
constexpr std::size_t kCap = 8u << 20;

TEST(Inflate, RealStreamsMatchZlibAtEverySplit) {
    const auto streams = corpus();
    // An empty or half-filled corpus directory would otherwise let the loop below pass without
    // testing much.
    ASSERT_GE(streams.size(), 70u);
    std::mt19937 rng(7);
    for (const auto& [name, z] : streams) {
        const Outcome want = zlib_inflate(z, kCap);
        ASSERT_TRUE(want.ended) << name;
        struct Split {
            const char* name;
            std::size_t in, out;
            Room room;
        };
        // Input pieces of 1, 3 and 7 bytes break off inside headers and codes. Small rooms break
        // off inside matches, which can be 258 bytes long. Windows of 1 and 300 bytes are far
        // below the 32 KiB a distance can span, so matches reach back over many keep_window calls.
        const Split splits[] = {
            {"whole", z.size(), kCap, Room::InPlace},      {"1-byte input", 1, kCap, Room::InPlace},
            {"3-byte input", 3, 1000, Room::InPlace},      {"7-byte input", 7, 4096, Room::Windowed},
            {"1-byte output", 64, 1, Room::InPlace},       {"windows of 1", 1000, 1, Room::Windowed},
            {"windows of 300", 5000, 300, Room::Windowed}, {"64 KiB", 65536, 65536, Room::InPlace}};
        for (const Split& s : splits) {
            // Whole outputs of a byte at a time are slow: a prefix is enough.
            const std::size_t cap = s.out == 1 ? std::min<std::size_t>(want.out.size(), 20000) : kCap;
            Outcome got = ours(
                z, [&](std::size_t) { return s.in; }, s.room, s.out, cap);
            Outcome expected = want;
            // zlib's result is trimmed to the prefix that ours() was allowed to write. If the
            // output is 20000 bytes or less, the cap equals its size and nothing is trimmed: the
            // inflater must then still read the end of the stream with no room left, because
            // OutputFull at the cap would leave `ended` false.
            if (cap < want.out.size()) {
                expected.out.resize(cap);
                expected.ended = false;
            }
            expect_same(got, expected, name + ", " + s.name);
        }
        // Pieces of changing size, against output steps of 777 bytes, so that input and output run
        // out at unrelated points.
        std::uniform_int_distribution<std::size_t> any(1, 2000);
        expect_same(ours(
                        z, [&](std::size_t) { return any(rng); }, Room::InPlace, 777, kCap),
                    want, name + ", random input pieces");
    }
}

TEST(Inflate, RandomDataAtEveryLevelAndStrategy) {
    std::mt19937 rng(3);
    struct Kind {
        const char* name;
        std::function<std::uint8_t(std::size_t)> byte;
    };
    std::uniform_int_distribution<int> byte(0, 255);
    // Data of different compressibility. "bytes" has almost nothing to match. "runs" has stretches
    // of 97 equal bytes, about one byte in 32 raised by 1. "counting" repeats with period 251 and
    // moves up by 1 every 6000 bytes: i = 251 gives 0 again, i = 6000 gives 227 + 1 = 228.
    const Kind kinds[] = {
        {"bytes", [&](std::size_t) { return static_cast<std::uint8_t>(byte(rng)); }},
        {"four bits", [&](std::size_t) { return static_cast<std::uint8_t>('a' + (byte(rng) & 15)); }},
        {"two bits", [&](std::size_t) { return static_cast<std::uint8_t>('a' + (byte(rng) & 3)); }},
        {"runs", [&](std::size_t i) { return static_cast<std::uint8_t>((i / 97) * 31 + (byte(rng) < 8)); }},
        {"counting", [&](std::size_t i) { return static_cast<std::uint8_t>(i % 251 + (i / 6000)); }},
    };
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const Kind& kind : kinds) {
        // Size 0 gives a stream without output. 70000 and 200000 exceed both the 32 KiB window and
        // the 65535 bytes a stored block can hold, so level 0 needs several blocks.
        for (std::size_t size : {0, 1, 300, 70000, 200000}) {
            Bytes data(size);
            for (std::size_t i = 0; i < size; ++i) data[i] = kind.byte(i);
            for (int level = 0; level <= 9; ++level) {
                for (int strategy : strategies) {
                    const Bytes z = deflate_with(data, level, strategy);
                    const std::string what = std::string(kind.name) + " x" + std::to_string(size) + " level " +
                                             std::to_string(level) + " strategy " + std::to_string(strategy);
                    // The spare byte means the output never reaches the cap, so the loop in ours()
                    // cannot leave on OutputFull before the end of the stream has been read.
                    Outcome got = ours_whole(z, size + 1);
                    EXPECT_TRUE(got.ended) << what;
                    EXPECT_TRUE(got.out == data) << what;
                    std::uniform_int_distribution<std::size_t> piece(1, 300);
                    // The same stream again in random pieces and through a window. 4099 is no
                    // multiple of the piece sizes or of a power of two, so the breaks keep
                    // shifting.
                    got = ours(
                        z, [&](std::size_t) { return piece(rng); }, Room::Windowed, 4099, size + 1);
                    EXPECT_TRUE(got.ended) << what << ", in pieces";
                    EXPECT_TRUE(got.out == data) << what << ", in pieces";
                }
            }
        }
    }
}

// Deflate blocks written bit by bit, for streams no encoder makes.
class BitWriter {
public:
    // A valid zlib header: deflate, 32 KiB window, no dictionary, and 0x789C = 30876 = 31 * 996
    // passes the header check. What follows therefore decides how a stream fares.
    BitWriter() : bytes_{0x78, 0x9C} {}
    BitWriter& bits(std::uint32_t value, unsigned n) {
        // Lowest bit first, as deflate stores header fields and extra bits: bits(2, 2) puts 0 and
        // then 1.
        for (unsigned i = 0; i < n; ++i) put((value >> i) & 1);
        return *this;
    }
    // A Huffman code, sent from its first bit.
    BitWriter& code(std::uint32_t code, unsigned len) {
        // Highest bit first, the opposite of bits(): code(2, 2) puts 1 and then 0, the code
        // written "10". Sending a Huffman code through bits() would reverse it.
        for (unsigned i = len; i-- > 0;) put((code >> i) & 1);
        return *this;
    }
    // A partly filled last byte keeps zeros in its unused high bits, so what with_adler appends
    // starts on a byte boundary, as the check value must.
    Bytes take() { return bytes_; }

private:
    void put(unsigned bit) {
        // `used_` counts the bits taken in the last byte, and 0 means that a new byte has to be
        // started. bits(1, 1).bits(1, 2) puts 1, 1, 0 and leaves 0x03 with `used_` at 3.
        if (used_ == 0) bytes_.push_back(0);
        bytes_.back() |= static_cast<std::uint8_t>(bit << used_);
        used_ = (used_ + 1) & 7;
    }
    Bytes bytes_;
    unsigned used_ = 0;
};

// The fixed code of a literal/length symbol.
void fixed(BitWriter& w, unsigned sym) {
    // 'a' (97) becomes 0x91 in 8 bits, 200 becomes 0x1C8 in 9, and 257 becomes 1 in 7. Symbols 286
    // and 287 have codes in the last range but no meaning in deflate, and the damaged streams use
    // them for that.
    if (sym < 144) w.code(0x30 + sym, 8);
    else if (sym < 256) w.code(0x190 + sym - 144, 9);
    else if (sym < 280) w.code(sym - 256, 7);
    else w.code(0xC0 + sym - 280, 8);
}

// A dynamic header over the code-length code with lengths `cl` (in symbol
// order), then `seq`: code-length symbols as (code, length, extra, extra bits).
struct ClSym {
    std::uint32_t code;
    unsigned len;
    // Written after the code, lowest bit first. Plain lengths leave both fields at 0, which writes
    // nothing.
    std::uint32_t extra = 0;
    unsigned extra_bits = 0;
};
// Writes a final block of type 2. The counts are stored less their minimum, so `hlit` must be at
// least 257 and `hdist` at least 1. The writer is returned unfinished, so that the caller can
// append the block's symbols or padding.
BitWriter dynamic(unsigned hlit, unsigned hdist, const std::vector<unsigned>& cl, const std::vector<ClSym>& seq) {
    static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    BitWriter w;
    w.bits(1, 1).bits(2, 2).bits(hlit - 257, 5).bits(hdist - 1, 5).bits(19 - 4, 4);
    // All 19 code-length lengths are sent, in the order deflate prescribes. Symbols beyond the end
    // of `cl` get length 0: {1, 2, 2} sends zeros for 16, 17 and 18 and then 1 for symbol 0.
    for (unsigned i = 0; i < 19; ++i) w.bits(order[i] < cl.size() ? cl[order[i]] : 0, 3);
    for (const ClSym& s : seq) w.code(s.code, s.len).bits(s.extra, s.extra_bits);
    return w;
}

// Appends the Adler-32 of the uncompressed data, high byte first, as a zlib stream ends.
Bytes with_adler(Bytes stream, const Bytes& data) {
    const std::uint32_t a = swf::inflate::adler32(swf::inflate::kAdlerStart, data);
    stream.insert(stream.end(), {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16),
                                 static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)});
    return stream;
}

TEST(Inflate, DamagedStreamsFailAsZlibDoes) {
    // Code-length codes used below (canonical, by symbol): {0:1, 16:1} gives
    // 0 -> "0", 16 -> "1"; {0:2, 1:1, 18:2} gives 1 -> "0", 0 -> "10", 18 -> "11";
    // {0:1, 1:2, 2:2} gives 0 -> "0", 1 -> "10", 2 -> "11".
    const ClSym rep16{1, 1, 0, 2};
    const ClSym one{0, 1}, zero2{2, 2};
    // Symbol 18 repeats a zero length 11 to 138 times, with the count less 11 in 7 extra bits:
    // zeros18(138) sends 127. `n` must lie in that range.
    auto zeros18 = [](unsigned n) { return ClSym{3, 2, n - 11, 7}; };
    const ClSym a0{0, 1}, a1{2, 2}, a2{3, 2};

    struct Case {
        const char* name;
        Bytes stream;
        std::string text;
    };
    std::vector<Case> cases;
    // 0x789D is 30877, which leaves 1 when divided by 31, and a zlib header must leave 0.
    cases.push_back({"header check", {0x78, 0x9D, 0x03, 0x00}, "incorrect header check"});
    // The second byte is computed so that the header check passes and the method is reached. 0x79
    // * 256 = 30976 leaves 7, so 24 is added and 31000 = 31 * 1000. The low four bits of 0x79 give
    // method 9, where deflate is 8.
    cases.push_back({"method",
                     {0x79, static_cast<std::uint8_t>((31 - (0x79 * 256) % 31) % 31), 0x03, 0x00},
                     "unknown compression method"});
    // The same completion of the check. The high four bits of 0x88 ask for 8 + 8 = 16 window bits,
    // and 15 is the limit.
    cases.push_back({"window",
                     {0x88, static_cast<std::uint8_t>((31 - (0x88 * 256) % 31) % 31), 0x03, 0x00},
                     "invalid window size"});
    // 0x78BB passes the check and has the dictionary bit 0x20 set. The next four bytes are the
    // dictionary's id.
    cases.push_back({"dictionary", {0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00}, "stream needs a preset dictionary"});
    cases.push_back({"block type", BitWriter().bits(1, 1).bits(3, 2).bits(0, 13).take(), "invalid block type"});
    // The five zero bits fill the first byte, because stored lengths start on a byte boundary. The
    // second length must be the complement of the first, and 0 is not the complement of 5.
    cases.push_back({"stored lengths", BitWriter().bits(1, 1).bits(0, 2).bits(0, 5).bits(5, 16).bits(0, 16).take(),
                     "invalid stored block lengths"});
    // 30 + 257 = 287 literal/length symbols, one over the limit of 286.
    cases.push_back({"too many symbols",
                     BitWriter().bits(1, 1).bits(2, 2).bits(30, 5).bits(0, 5).bits(0, 4).bits(0, 20).take(),
                     "too many length or distance symbols"});
    // Three codes of one bit, where one bit has room for two. The next case fills 1/2 + 1/4 of the
    // code space and leaves the rest open. Both fail before any length is read, so `seq` is empty.
    cases.push_back({"code lengths over-subscribed", dynamic(257, 1, {1, 1, 1}, {}).bits(0, 16).take(),
                     "invalid code lengths set"});
    cases.push_back(
        {"code lengths incomplete", dynamic(257, 1, {1, 0, 2}, {}).bits(0, 16).take(), "invalid code lengths set"});
    // Symbol 16 repeats the previous length, and as the first symbol it has none to repeat.
    cases.push_back({"repeat first",
                     dynamic(257, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {rep16}).bits(0, 16).take(),
                     "invalid bit length repeat"});
    // 257 + 1 = 258 lengths are announced. 138 + 115 = 253 fit, and 11 more would make 264.
    cases.push_back({"repeat past the end",
                     dynamic(257, 1, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
                             {zeros18(138), zeros18(115), zeros18(11)})
                         .bits(0, 16)
                         .take(),
                     "invalid bit length repeat"});
    cases.push_back(
        {"no end of block",
         dynamic(257, 1, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, {zeros18(138), zeros18(120)})
             .bits(0, 16)
             .take(),
         "invalid code -- missing end-of-block"});
    // Literals 0, 1, 2 and the end of block all one bit long.
    cases.push_back({"literal code over-subscribed",
                     dynamic(257, 1, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
                             {one, one, one, zeros18(138), zeros18(115), one, zero2})
                         .bits(0, 16)
                         .take(),
                     "invalid literal/lengths set"});
    // Literal 0 and the end of block one bit each; one distance of two bits.
    {
        // The two one-bit literal codes form a complete set, so the fault found is in the
        // distances. A single two-bit code fills a quarter of the space, and zlib tolerates an
        // incomplete distance set only when its longest code is one bit.
        std::vector<ClSym> seq{a1};                       // literal 0: length 1
        for (int i = 1; i < 256; ++i) seq.push_back(a0);  // literals 1-255: none
        seq.push_back(a1);                                // end of block: length 1
        seq.push_back(a2);                                // distance 0: length 2
        seq.push_back(a0);                                // distance 1: none
        cases.push_back(
            {"distance code incomplete", dynamic(257, 2, {1, 2, 2}, seq).bits(0, 16).take(), "invalid distances set"});
    }
    {
        BitWriter w;
        w.bits(1, 1).bits(1, 2);
        fixed(w, 257);
        w.code(0, 5);  // distance 1 before any output
        cases.push_back({"too far back", w.bits(0, 16).take(), "invalid distance too far back"});
    }
    {
        BitWriter w;
        w.bits(1, 1).bits(1, 2);
        fixed(w, 'a');
        fixed(w, 257);
        // Fixed distance codes have five bits, so 30 and 31 can be written but stand for no
        // distance. The literal in front has to survive in the output of both decoders.
        w.code(30, 5);
        cases.push_back({"distance code 30", w.bits(0, 16).take(), "invalid distance code"});
    }
    {
        BitWriter w;
        w.bits(1, 1).bits(1, 2);
        fixed(w, 'a');
        fixed(w, 286);
        cases.push_back({"length code 286", w.bits(0, 16).take(), "invalid literal/length code"});
    }
    {
        // Its 8 bits are the input's last: 3 + 5 * 9 + 8 bits.
        BitWriter w;
        w.bits(1, 1).bits(1, 2);
        for (int i = 0; i < 5; ++i) fixed(w, 200);
        // 56 bits fill seven bytes exactly, with no padding. A decoder that asked for more bits
        // before looking at the code would want input here and miss the failure.
        fixed(w, 287);
        cases.push_back({"length code 287 at the input's end", w.take(), "invalid literal/length code"});
    }
    {
        Bytes data(5000);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * i);
        Bytes z = deflate_with(data, 6);
        // Changes the last byte of the Adler-32 and nothing else, so all 5000 bytes come out
        // before the failure.
        z.back() ^= 1;
        cases.push_back({"check value", z, "incorrect data check"});
    }

    for (const Case& c : cases) {
        const Outcome want = zlib_inflate(c.stream, 1 << 20);
        // Checks the table against zlib itself first, so a wrong expectation shows up apart from a
        // difference between the two decoders.
        EXPECT_EQ(want.failure, c.text) << c.name << ": zlib's own words";
        EXPECT_FALSE(want.ended) << c.name;
        expect_same(ours_whole(c.stream, 1 << 20), want, c.name);
        // The hardest split: one byte in, one byte out, each through the window. State must
        // survive at every byte boundary, and the text and the output must stay the same.
        expect_same(ours(
                        c.stream, [](std::size_t) { return 1; }, Room::Windowed, 1, 1 << 20),
                    want, std::string(c.name) + ", a byte at a time");
    }
}

TEST(Inflate, OddCodesZlibAcceptsAreAccepted) {
    // Code-length code {0:1, 1:2, 2:2}: lengths 0, 1, 2 are "0", "10", "11".
    const ClSym len0{0, 1}, len1{2, 2}, len2{3, 2};
    // Builds a block header with 258 literal/length codes, so that symbol 257, a match of length
    // 3, can have one. Symbols not named in `lit` get length 0. `dist` needs at least one entry,
    // since its size is the distance count.
    auto block = [&](std::vector<std::pair<unsigned, ClSym>> lit, std::vector<ClSym> dist) {
        std::vector<ClSym> seq;
        for (unsigned i = 0; i < 258; ++i) {
            ClSym l = len0;
            for (const auto& [sym, code] : lit)
                if (sym == i) l = code;
            seq.push_back(l);
        }
        seq.insert(seq.end(), dist.begin(), dist.end());
        return dynamic(258, static_cast<unsigned>(dist.size()), {1, 2, 2}, seq);
    };
    {
        // A lone one-bit distance code, used: 'a' "0", end "10", length 3 "11".
        BitWriter w = block({{'a', len1}, {256, len2}, {257, len2}}, {len1});
        // Literal 'a', length 3, distance code 0 (distance 1), end of block: one 'a' copied three
        // times makes "aaaa".
        w.code(0, 1).code(3, 2).code(0, 1).code(2, 2);
        const Bytes z = with_adler(w.take(), Bytes{'a', 'a', 'a', 'a'});
        const Outcome want = zlib_inflate(z, 100);
        ASSERT_TRUE(want.ended) << want.failure;
        expect_same(ours_whole(z, 100), want, "lone one-bit distance code");
    }
    {
        // No distance code at all in a block of literals: 'a' "0", end "1".
        BitWriter w = block({{'a', len1}, {256, len1}}, {len0});
        // The single distance length is 0, which zlib accepts as long as no match is used.
        w.code(0, 1).code(1, 1);
        const Bytes z = with_adler(w.take(), Bytes{'a'});
        const Outcome want = zlib_inflate(z, 100);
        ASSERT_TRUE(want.ended) << want.failure;
        expect_same(ours_whole(z, 100), want, "no distance code");
    }
}

TEST(Inflate, CutStreamsWantInputAndKeepWhatCameBefore) {
    Bytes data(40000);
    std::mt19937 rng(5);
    for (auto& b : data) b = static_cast<std::uint8_t>('a' + rng() % 12);
    for (int level : {0, 1, 6, 9}) {
        const Bytes z = deflate_with(data, level);
        // Each cut from 0 to 64 bytes is tried, then the step grows with the position: after 64
        // comes 66, after 6400 comes 6501. The whole stream is left out, so at least the last
        // check byte is missing and neither decoder may end.
        for (std::size_t cut = 0; cut < z.size(); cut += 1 + cut / 64) {
            const Bytes part(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(cut));
            const Outcome want = zlib_inflate(part, data.size());
            const Outcome got = ours(
                part, [](std::size_t) { return 5; }, Room::InPlace, 3000, data.size());
            expect_same(got, want, "level " + std::to_string(level) + " cut at " + std::to_string(cut));
            EXPECT_FALSE(got.ended);
        }
    }
}

TEST(Inflate, FlippedBytesAgreeWithZlib) {
    const auto streams = corpus();
    std::mt19937 rng(9);
    int failures = 0;
    for (int i = 0; i < 1500; ++i) {
        Bytes z = streams[rng() % streams.size()].second;
        // Keeps the 1500 rounds short. Cutting alone is no failure to either decoder, so
        // `failures` counts damage and not missing input.
        z.resize(std::min<std::size_t>(z.size(), 6000));
        const int flips = 1 + static_cast<int>(rng() % 3);
        // One to three single-bit flips at random places. Two of them can hit the same bit and
        // cancel out.
        for (int f = 0; f < flips; ++f) z[rng() % z.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        const Outcome want = zlib_inflate(z, 1 << 20);
        failures += !want.failure.empty();
        expect_same(ours(
                        z, [&](std::size_t) { return 1 + rng() % 700; }, Room::InPlace, 1 << 20, 1 << 20),
                    want, "flipped stream " + std::to_string(i));
    }
    // Guards the test itself: if few streams failed, the agreement on errors would hardly have
    // been tried.
    EXPECT_GT(failures, 500) << "most flips damage the stream";
}

TEST(Inflate, AFailureStaysAndLaterCallsWriteNothing) {
    Bytes stream = BitWriter().bits(1, 1).bits(3, 2).bits(0, 13).take();
    Inflater inflater;
    Bytes out(16);
    // The second call goes to the same inflater after its failure and must give the same text
    // again. `produced` is 0 in both rounds because the fault lies in the block header, in front
    // of any output.
    for (int i = 0; i < 2; ++i) {
        auto r = inflater.inflate(stream, Output{out.data(), 0, out.size()});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text, "invalid block type");
        EXPECT_EQ(r.error().produced, 0u);
    }
}

TEST(Adler32, EqualsZlibsOverLengthsAndStarts) {
    Bytes data(20000);
    std::mt19937 rng(1);
    // About one byte in seven is forced to 255, which drives the sums higher than evenly spread
    // bytes would.
    for (auto& b : data) b = static_cast<std::uint8_t>(rng() % 7 == 0 ? 255 : rng());
    // 5552 is the number of bytes zlib sums before it must reduce modulo 65521 to stay within 32
    // bits. The lengths stand around it, at twice it, and around a step of 8 bytes.
    for (std::size_t len : {0, 1, 7, 8, 9, 5551, 5552, 5553, 11104, 20000}) {
        // 0xFFF0FFF0 has both halves at 65520, the largest value below the modulus, and so comes
        // closest to overflow. The last start is below 65521, which leaves its high half 0.
        for (std::uint32_t start : {1u, 0xFFF0FFF0u, 0x12345678u % 65521}) {
            const auto want = static_cast<std::uint32_t>(::adler32(start, data.data(), static_cast<uInt>(len)));
            EXPECT_EQ(swf::inflate::adler32(start, {data.data(), len}), want) << len << " from " << start;
        }
    }
}

}  // namespace

}  // namespace inflate_test
