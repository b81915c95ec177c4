/*
 * Decodes a zlib stream piece by piece, with input and output split at any point. A call to
 * inflate loads the saved bit buffer, runs a state machine from the saved mode and stores its
 * position again when input or room runs out. Compressed blocks go through fast_codes while both
 * margins hold and through a careful one-symbol path near the ends; both use the same tables and
 * the same window. Matches reach back into the output buffer and, before its start, into the
 * window that keep_window fills between calls. Failures are final and their text is kept.
 */
#include "swf/inflate.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "swf/adler32.hpp"
#include "swf/inflate_tables.hpp"

namespace swf::inflate {

using namespace detail;

// Named, not anonymous: Inflater::State, which has linkage, holds a Mode.
namespace inflater_state {
// The step at which the next call resumes. A step takes bits once all it needs are present, or
// records its progress in State, so entering it again loses nothing. Done and Failed are never
// left.
enum class Mode : std::uint8_t {
    Header,
    Block,
    StoredLen,
    Stored,
    Counts,
    CodeLenLens,
    CodeLens,
    Codes,
    Copy,
    Trailer,
    Done,
    Failed,
};
}  // namespace inflater_state
using inflater_state::Mode;

namespace {

// The furthest a match can reach back, and so all the earlier output that has to be kept.
constexpr std::size_t kWindow = 32768;
// The fast loop runs while this much input and output room are left: two
// 8-byte refills, and three literal pairs then a longest match copied in
// 16-byte steps.
constexpr std::ptrdiff_t kFastIn = 16;
// A match of 258 bytes copied in 16-byte steps writes 272, so with 6 bytes of literal pairs at
// most 278 of the 320 are touched.
constexpr std::ptrdiff_t kFastOut = 320;

// A block sends the lengths of its code-length code in this order and may stop early; the places
// not sent become zero.
constexpr std::uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The first byte must land in the low bits, as when bytes are pulled singly, hence the swap on
// big-endian machines. The memcpy allows any alignment.
inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
    return v;
}

// n must stay below 64, because a shift by the full width is undefined.
constexpr std::uint64_t low_bits(unsigned n) { return (std::uint64_t{1} << n) - 1; }

// An entry's value plus its extra bits: the bits past the code, up to all the
// entry takes.
inline unsigned with_extra(std::uint32_t e, std::uint64_t bits) {
    // The low byte of e counts code and extra bits together, bits 8 to 11 the code alone. For
    // value 11, a 7-bit code and one extra bit these are 8 and 7: the low 8 bits shifted right by
    // 7 leave 0 or 1, giving 11 or 12.
    return (e >> 16) + static_cast<unsigned>((bits & low_bits(e & 0xFF)) >> ((e >> 8) & 0xF));
}

// Follows an entry that points to a second table: its high half is where that table starts, bits 8
// to 11 the width of the index. The entry found counts its code from the first bit, so callers
// must not take the main bits beforehand.
inline std::uint32_t sub_entry(const std::uint32_t* table, std::uint32_t e, std::uint64_t bits, unsigned main) {
    return table[(e >> 16) + ((bits >> main) & low_bits((e >> 8) & 0xF))];
}

// Why the fast loop stopped. Slow means that a margin ran out, which is no failure.
enum class FastEnd : std::uint8_t { Slow, EndOfBlock, BadLiteral, BadDistance, TooFarBack };

}  // namespace

// Everything that outlives a call. It sits on the heap, so lit and dist may point to tables inside
// it and stay valid when the Inflater is moved.
struct Inflater::State {
    Mode mode = Mode::Header;
    bool last = false;
    // Unread bits, the next one lowest. Bits at or above count are zero or already equal the input
    // bytes that follow, so OR-ing those bytes in again changes nothing. This holds across calls
    // if the next input starts right after the consumed bytes.
    std::uint64_t bits = 0;
    unsigned count = 0;
    // A dynamic block's header while it is read.
    unsigned nlen = 0, ndist = 0, ncode = 0, have = 0;
    // Literal/length code lengths, followed directly by the distance ones: at most 286 + 30 = 316.
    std::uint8_t lens[320] = {};
    // The current block's codes.
    const std::uint32_t* lit = nullptr;
    // Both pointers lead either to the fixed tables or to litlen and distance below.
    const std::uint32_t* dist = nullptr;
    unsigned stored_left = 0;
    // A match still to copy when the output room ran out.
    unsigned match_len = 0, match_dist = 0;
    std::uint32_t adler = kAdlerStart;
    std::uint64_t total = 0;
    std::string_view fault;
    // Valid bytes at the front of window; the newest is at window_len - 1.
    std::size_t window_len = 0;
    std::uint32_t code_lens[kCodeLenEntries];
    std::uint32_t litlen[kLitlenEntries];
    std::uint32_t distance[kDistEntries];
    std::uint8_t window[kWindow];
};

namespace {

// A match that starts before this buffer: byte by byte from the window, then
// from the buffer itself.
void copy_through_window(const Inflater::State& s, std::uint8_t* begin, std::uint8_t*& out, unsigned dist,
                         unsigned len) {
    for (unsigned i = 0; i < len; ++i) {
        // Worked out anew for each byte, as the source can cross from the window into the buffer.
        // With dist 5 and 2 bytes in the buffer, three bytes come from the window's end and the
        // fourth is begin[0]. The caller must have checked that dist is at most the buffered bytes
        // plus window_len.
        const std::size_t have = static_cast<std::size_t>(out - begin);
        *out = dist > have ? s.window[s.window_len - (dist - have)] : out[-static_cast<std::ptrdiff_t>(dist)];
        ++out;
    }
}

// Literals and matches while the margins hold. Every refill gives at least 56
// bits: a length with its extra bits (20) and a distance with its own (28)
// need 48.
FastEnd fast_codes(const Inflater::State& s, const std::uint8_t*& in_ref, const std::uint8_t* in_end,
                   std::uint8_t*& out_ref, std::uint8_t* out_begin, std::uint8_t* out_end, std::uint64_t& bits_ref,
                   unsigned& count_ref) {
    const std::uint32_t* const lit = s.lit;
    const std::uint32_t* const dist_table = s.dist;
    // Local copies serve the loop and are written back after it, so the loop must be left with
    // break, not return.
    const std::uint8_t* in = in_ref;
    std::uint8_t* out = out_ref;
    std::uint64_t bits = bits_ref;
    unsigned count = count_ref;
    constexpr std::uint64_t lit_mask = low_bits(kLitlenBits);
    constexpr std::uint64_t dist_mask = low_bits(kDistBits);
    FastEnd end = FastEnd::Slow;

// Loads 8 bytes but advances over the whole ones that fit. With count 10, in moves by 53 >> 3 = 6
// bytes and count becomes 10 | 56 = 58. The bits above 58 belong to the next byte, which a later
// refill ORs in again unchanged.
#define PENNON_REFILL()              \
    do {                             \
        bits |= load64(in) << count; \
        in += (63 - count) >> 3;     \
        count |= 56;                 \
    } while (0)
#define PENNON_TAKE(n)               \
    do {                             \
        const unsigned taken_ = (n); \
        bits >>= taken_;             \
        count -= taken_;             \
    } while (0)
// Writes two bytes in any case and advances by one or two, depending on bit 14. After a single
// literal the next write covers the spare byte.
#define PENNON_LITERALS(e)                                                 \
    do {                                                                   \
        PENNON_TAKE((e)&0xFF);                                             \
        const std::uint16_t pair_ = static_cast<std::uint16_t>((e) >> 16); \
        std::memcpy(out, &pair_, 2);                                       \
        out += 1 + (((e) >> 14) & 1);                                      \
    } while (0)

    while (in_end - in >= kFastIn && out_end - out >= kFastOut) {
        PENNON_REFILL();
        std::uint32_t e = lit[bits & lit_mask];
        if (e & kLiteral) {
            PENNON_LITERALS(e);
            e = lit[bits & lit_mask];
            if (e & kLiteral) {
                PENNON_LITERALS(e);
                e = lit[bits & lit_mask];
                if (e & kLiteral) {
                    PENNON_LITERALS(e);
                    continue;
                }
            }
            // Refilling leaves the bits below count as they are, so e stays valid while the match
            // gets its full supply of bits.
            PENNON_REFILL();
        }
        if (e & kExceptional) {
            // A long code needs a second lookup, which can give a literal, a length, or again an
            // exceptional entry.
            if (e & kSubtable) {
                e = sub_entry(lit, e, bits, kLitlenBits);
                if (e & kLiteral) {
                    PENNON_TAKE(e & 0xFF);
                    *out++ = static_cast<std::uint8_t>(e >> 16);
                    continue;
                }
            }
            if (e & kExceptional) {
                if ((e >> 16) == kEndOfBlock) {
                    PENNON_TAKE(e & 0xFF);
                    end = FastEnd::EndOfBlock;
                } else {
                    end = FastEnd::BadLiteral;
                }
                break;
            }
        }
        // The length must be computed before the take, which shifts its extra bits out.
        const unsigned len = with_extra(e, bits);
        PENNON_TAKE(e & 0xFF);
        std::uint32_t d = dist_table[bits & dist_mask];
        if (d & kExceptional) {
            if (d & kSubtable) d = sub_entry(dist_table, d, bits, kDistBits);
            if (d & kExceptional) {
                end = FastEnd::BadDistance;
                break;
            }
        }
        const unsigned dist = with_extra(d, bits);
        PENNON_TAKE(d & 0xFF);
        // The source starts before this buffer, so the window must supply the first bytes, if it
        // reaches back that far.
        if (dist > static_cast<std::size_t>(out - out_begin)) {
            if (dist > static_cast<std::size_t>(out - out_begin) + s.window_len) {
                end = FastEnd::TooFarBack;
                break;
            }
            copy_through_window(s, out_begin, out, dist, len);
            continue;
        }
        // Wide steps may write past the match's end: the margin has room, and
        // the next symbols write over it.
        const std::uint8_t* src = out - dist;
        std::uint8_t* const stop = out + len;
        // A step must not be wider than the distance, or the memcpy would overlap and read bytes
        // not yet written. Distances from 2 to 7 go byte by byte.
        if (dist >= 16) {
            do {
                std::memcpy(out, src, 16);
                out += 16;
                src += 16;
            } while (out < stop);
        } else if (dist >= 8) {
            do {
                std::memcpy(out, src, 8);
                out += 8;
                src += 8;
            } while (out < stop);
        } else if (dist == 1) {
            // Distance 1 repeats one byte: 0x41 becomes eight bytes of 0x41.
            const std::uint64_t v = 0x0101010101010101ull * *src;
            do {
                std::memcpy(out, &v, 8);
                out += 8;
            } while (out < stop);
        } else {
            do {
                *out++ = *src++;
            } while (out < stop);
        }
        // Takes back the overshoot: a match of 20 bytes in 16-byte steps has written 32.
        out = stop;
    }
#undef PENNON_LITERALS
#undef PENNON_TAKE
#undef PENNON_REFILL

    in_ref = in;
    out_ref = out;
    bits_ref = bits;
    count_ref = count;
    return end;
}

// These texts must equal zlib's letter for letter, since the inflate fuzzer compares them with
// z.msg and aborts on a difference.
std::string_view fast_fault(FastEnd end) {
    switch (end) {
        case FastEnd::BadLiteral: return "invalid literal/length code";
        case FastEnd::BadDistance: return "invalid distance code";
        case FastEnd::TooFarBack: return "invalid distance too far back";
        default: return {};
    }
}

}  // namespace

Inflater::Inflater() : s_(std::make_unique<State>()) {}
Inflater::~Inflater() = default;
// A moved-from Inflater has no state and may just be destroyed or assigned to.
Inflater::Inflater(Inflater&&) noexcept = default;
Inflater& Inflater::operator=(Inflater&&) noexcept = default;

bool Inflater::finished() const { return s_->mode == Mode::Done; }
std::uint64_t Inflater::total_out() const { return s_->total; }

// Call this with the output just produced when the next call gets a new buffer. The window must
// end exactly where that buffer begins, because distances beyond the buffer are counted back from
// the window's end.
void Inflater::keep_window(std::span<const std::uint8_t> earlier) {
    State& s = *s_;
    if (earlier.size() >= kWindow) {
        std::memcpy(s.window, earlier.data() + earlier.size() - kWindow, kWindow);
        s.window_len = kWindow;
        return;
    }
    // With a full window and 1000 new bytes, the newest 31768 old bytes slide to the front and the
    // new ones follow. The ranges may overlap, hence memmove.
    const std::size_t keep = std::min(s.window_len, kWindow - earlier.size());
    std::memmove(s.window, s.window + s.window_len - keep, keep);
    if (!earlier.empty()) std::memcpy(s.window + keep, earlier.data(), earlier.size());
    s.window_len = keep + earlier.size();
}

// Output.size bytes already in the buffer serve as history for matches; new bytes go after them,
// up to capacity. Progress and total count the new bytes alone.
std::expected<Progress, Failure> Inflater::inflate(std::span<const std::uint8_t> input, Output output) {
    State& s = *s_;
    // A failed stream reports the same text again, with nothing produced.
    if (s.mode == Mode::Failed) return std::unexpected(Failure{s.fault, 0});

    const std::uint8_t* in = input.data();
    const std::uint8_t* const in_end = in + input.size();
    std::uint8_t* const begin = output.data;
    std::uint8_t* const start = output.data + output.size;
    std::uint8_t* out = start;
    std::uint8_t* const out_end = output.data + output.capacity;
    std::uint8_t* checked = start;  // output before this is in s.adler
    std::uint64_t bits = s.bits;
    unsigned count = s.count;
    Status status = Status::NeedInput;
    std::string_view fault;

    // Whole bytes into the bit buffer while it has room (never 64 bits).
    auto pull = [&] {
        while (count < 56 && in != in_end) {
            bits |= std::uint64_t{*in++} << count;
            count += 8;
        }
    };
    // On false nothing has been taken. Bytes pulled so far stay in the bit buffer and count as
    // consumed, so the caller must not pass them again.
    auto need = [&](unsigned n) {
        if (count < n) pull();
        return count >= n;
    };
    auto take = [&](unsigned n) {
        bits >>= n;
        count -= n;
    };

    for (;;) {
        switch (s.mode) {
            case Mode::Header: {
                if (!need(16)) goto leave;
                const unsigned cmf = bits & 0xFF, flg = (bits >> 8) & 0xFF;
                // The two bytes, read as a big-endian number, must be a multiple of 31: 0x78 0x9C
                // is 30876 = 31 * 996.
                if (((cmf << 8) + flg) % 31 != 0) {
                    fault = "incorrect header check";
                } else if ((cmf & 0xF) != 8) {
                    fault = "unknown compression method";
                } else if ((cmf >> 4) + 8 > 15) {
                    fault = "invalid window size";
                } else if (flg & 0x20) {
                    // zlib reads the dictionary's id before it stops.
                    if (!need(48)) goto leave;
                    fault = "stream needs a preset dictionary";
                }
                if (!fault.empty()) goto failed;
                take(16);
                s.mode = Mode::Block;
                break;
            }
            case Mode::Block: {
                if (!need(3)) goto leave;
                s.last = bits & 1;
                const unsigned type = (bits >> 1) & 3;
                take(3);
                if (type == 0) {
                    // Stored lengths start on a byte boundary, so the rest of the current byte is
                    // dropped: of 13 bits, 5 go and 8 stay.
                    take(count & 7);
                    s.mode = Mode::StoredLen;
                } else if (type == 1) {
                    s.lit = fixed_litlen();
                    s.dist = fixed_dist();
                    s.mode = Mode::Codes;
                } else if (type == 2) {
                    s.mode = Mode::Counts;
                } else {
                    fault = "invalid block type";
                    goto failed;
                }
                break;
            }
            case Mode::StoredLen: {
                if (!need(32)) goto leave;
                const unsigned len = bits & 0xFFFF, nlen = (bits >> 16) & 0xFFFF;
                // The second length is the complement of the first: 0x0005 goes with 0xFFFA.
                if (len != (~nlen & 0xFFFF)) {
                    fault = "invalid stored block lengths";
                    goto failed;
                }
                take(32);
                s.stored_left = len;
                s.mode = Mode::Stored;
                break;
            }
            case Mode::Stored: {
                // An empty stored block skips the loop. Otherwise whole bytes already in the bit
                // buffer come out first, as they precede the remaining input.
                while (s.stored_left > 0) {
                    if (out == out_end) {
                        status = Status::OutputFull;
                        goto leave;
                    }
                    if (count >= 8) {
                        *out++ = static_cast<std::uint8_t>(bits);
                        take(8);
                        --s.stored_left;
                        continue;
                    }
                    if (in == in_end) goto leave;
                    // Bytes now bypass the bit buffer: drop the look-ahead a
                    // refill left in it.
                    bits = 0;
                    // Here count is 0: the block was aligned to a byte and whole bytes have been
                    // added and taken since.
                    const std::size_t n = std::min<std::size_t>({s.stored_left, static_cast<std::size_t>(out_end - out),
                                                                 static_cast<std::size_t>(in_end - in)});
                    std::memcpy(out, in, n);
                    out += n;
                    in += n;
                    s.stored_left -= static_cast<unsigned>(n);
                }
                s.mode = s.last ? Mode::Trailer : Mode::Block;
                break;
            }
            case Mode::Counts: {
                if (!need(14)) goto leave;
                s.nlen = (bits & 31) + 257;
                s.ndist = ((bits >> 5) & 31) + 1;
                s.ncode = ((bits >> 10) & 15) + 4;
                take(14);
                // The fields could encode up to 288 and 32. The limits also keep the lengths
                // within lens.
                if (s.nlen > 286 || s.ndist > 30) {
                    fault = "too many length or distance symbols";
                    goto failed;
                }
                s.have = 0;
                s.mode = Mode::CodeLenLens;
                break;
            }
            case Mode::CodeLenLens: {
                while (s.have < s.ncode) {
                    if (!need(3)) goto leave;
                    s.lens[kCodeLenOrder[s.have++]] = bits & 7;
                    take(3);
                }
                while (s.have < 19) s.lens[kCodeLenOrder[s.have++]] = 0;
                if (!build_table(TableKind::CodeLengths, s.lens, 19, s.code_lens)) {
                    fault = "invalid code lengths set";
                    goto failed;
                }
                // The table is built, so lens is free to take the block's real code lengths,
                // counted again from 0.
                s.have = 0;
                s.mode = Mode::CodeLens;
                break;
            }
            case Mode::CodeLens: {
                const unsigned total = s.nlen + s.ndist;
                while (s.have < total) {
                    pull();
                    // The code's length is unknown before the lookup, and bits beyond count may
                    // not have arrived. An entry longer than count is therefore not trusted, and
                    // the step waits for more input.
                    const std::uint32_t e = s.code_lens[bits & low_bits(kCodeLenBits)];
                    const unsigned n = e & 0xFF, sym = e >> 16;
                    if (sym < 16) {
                        if (n > count) goto leave;
                        take(n);
                        s.lens[s.have++] = static_cast<std::uint8_t>(sym);
                        continue;
                    }
                    // Symbol 16 repeats the previous length 3 to 6 times; 17 and 18 write 3 to 10
                    // and 11 to 138 zeros.
                    const unsigned extra = sym == 16 ? 2 : sym == 17 ? 3 : 7;
                    if (n + extra > count) goto leave;
                    const unsigned more = static_cast<unsigned>((bits >> n) & low_bits(extra));
                    take(n + extra);
                    std::uint8_t value = 0;
                    unsigned repeat;
                    if (sym == 16) {
                        if (s.have == 0) {
                            fault = "invalid bit length repeat";
                            goto failed;
                        }
                        value = s.lens[s.have - 1];
                        repeat = 3 + more;
                    } else {
                        repeat = (sym == 17 ? 3 : 11) + more;
                    }
                    // A run may cross from the literal lengths into the distance lengths, but not
                    // past the end of both.
                    if (s.have + repeat > total) {
                        fault = "invalid bit length repeat";
                        goto failed;
                    }
                    std::memset(s.lens + s.have, value, repeat);
                    s.have += repeat;
                }
                // Without a code for symbol 256 the block could never end.
                if (s.lens[256] == 0) {
                    fault = "invalid code -- missing end-of-block";
                    goto failed;
                }
                if (!build_table(TableKind::Litlen, s.lens, s.nlen, s.litlen)) {
                    fault = "invalid literal/lengths set";
                    goto failed;
                }
                if (!build_table(TableKind::Distances, s.lens + s.nlen, s.ndist, s.distance)) {
                    fault = "invalid distances set";
                    goto failed;
                }
                s.lit = s.litlen;
                s.dist = s.distance;
                s.mode = Mode::Codes;
                break;
            }
            case Mode::Codes: {
                // After Slow a margin is gone, and the code below decodes one symbol before the
                // test is made again.
                if (in_end - in >= kFastIn && out_end - out >= kFastOut) {
                    const FastEnd end = fast_codes(s, in, in_end, out, begin, out_end, bits, count);
                    if (end == FastEnd::EndOfBlock) {
                        s.mode = s.last ? Mode::Trailer : Mode::Block;
                        break;
                    }
                    if (end != FastEnd::Slow) {
                        fault = fast_fault(end);
                        goto failed;
                    }
                }
                // One symbol at a time near the ends of the input or the
                // output, taking nothing until all of its bits are here.
                pull();
                std::uint32_t e = s.lit[bits & low_bits(kLitlenBits)];
                if ((e & kExceptional) && (e & kSubtable)) e = sub_entry(s.lit, e, bits, kLitlenBits);
                if (e & kLiteral) {
                    const unsigned n = (e >> 8) & 0xF;  // the first of a pair only
                    if (n > count) goto leave;
                    // Room matters once a literal is known to come next, so an end-of-block code
                    // still goes through when the output is full.
                    if (out == out_end) {
                        status = Status::OutputFull;
                        goto leave;
                    }
                    take(n);
                    *out++ = static_cast<std::uint8_t>(e >> 16);
                    break;
                }
                if (e & kExceptional) {
                    if ((e & 0xFF) > count) goto leave;
                    if ((e >> 16) != kEndOfBlock) {
                        fault = "invalid literal/length code";
                        goto failed;
                    }
                    take(e & 0xFF);
                    s.mode = s.last ? Mode::Trailer : Mode::Block;
                    break;
                }
                const unsigned n = e & 0xFF;
                if (n > count) goto leave;
                // The distance is looked up in a shifted copy. If its bits are incomplete, nothing
                // has been taken and the next call decodes the length again.
                const std::uint64_t rest = bits >> n;
                std::uint32_t d = s.dist[rest & low_bits(kDistBits)];
                if ((d & kExceptional) && (d & kSubtable)) d = sub_entry(s.dist, d, rest, kDistBits);
                if (n + (d & 0xFF) > count) goto leave;
                if (d & kExceptional) {
                    fault = "invalid distance code";
                    goto failed;
                }
                const unsigned len = with_extra(e, bits);
                const unsigned dist = with_extra(d, rest);
                take(n + (d & 0xFF));
                if (dist > static_cast<std::size_t>(out - begin) + s.window_len) {
                    fault = "invalid distance too far back";
                    goto failed;
                }
                // The match is kept in State so that Copy can stop at a full buffer and finish in
                // a later call.
                s.match_len = len;
                s.match_dist = dist;
                s.mode = Mode::Copy;
                break;
            }
            case Mode::Copy: {
                const std::size_t room = static_cast<std::size_t>(out_end - out);
                const unsigned n = static_cast<unsigned>(std::min<std::size_t>(s.match_len, room));
                copy_through_window(s, begin, out, s.match_dist, n);
                s.match_len -= n;
                if (s.match_len > 0) {
                    status = Status::OutputFull;
                    goto leave;
                }
                s.mode = Mode::Codes;
                break;
            }
            case Mode::Trailer: {
                // Drops the padding up to the byte boundary. On a resumed call count is a multiple
                // of 8, so this takes nothing.
                take(count & 7);
                if (!need(32)) goto leave;
                s.adler = adler32(s.adler, std::span<const std::uint8_t>(checked, out));
                // Keeps the exit at leave from adding the same bytes to the checksum twice.
                checked = out;
                // The checksum is stored high byte first, while the bit buffer holds the first
                // byte lowest.
                const std::uint32_t want = std::byteswap(static_cast<std::uint32_t>(bits));
                if (want != s.adler) {
                    fault = "incorrect data check";
                    goto failed;
                }
                take(32);
                // Whole bytes the bit buffer read past the stream go back.
                const unsigned back = std::min<unsigned>(
                    count >> 3, static_cast<unsigned>(std::min<std::ptrdiff_t>(in - input.data(), 8)));
                in -= back;
                bits = 0;
                count = 0;
                s.mode = Mode::Done;
                break;
            }
            // Further calls consume and produce nothing and report the end again.
            case Mode::Done: status = Status::StreamEnd; goto leave;
            case Mode::Failed: goto failed;
        }
    }

failed:
    s.mode = Mode::Failed;
    if (!fault.empty()) s.fault = fault;
    // Output from before the fault still counts and is reported to the caller. The bit buffer is
    // not saved, as the stream can't go on.
    s.total += static_cast<std::uint64_t>(out - start);
    return std::unexpected(Failure{s.fault, static_cast<std::size_t>(out - start)});

leave:
    // The checksum must catch up before returning, because the caller may reuse the buffer.
    if (checked != out) s.adler = adler32(s.adler, std::span<const std::uint8_t>(checked, out));
    s.bits = bits;
    s.count = count;
    s.total += static_cast<std::uint64_t>(out - start);
    return Progress{static_cast<std::size_t>(in - input.data()), static_cast<std::size_t>(out - start), status};
}

}  // namespace swf::inflate
