#include "video/h263/macroblock.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/try.hpp"
#include "video/h263/recon.hpp"
#include "video/h263/vlc.hpp"

namespace h263_decoder::parser {

namespace {

using error::Error;
using error::Kind;
using types::MacroblockType;
using types::MotionVector;
using PT = types::PictureTypeCode::Kind;

// The tables, looked up once.
const VlcTable<vlc::Mcbpc>& kMcbpcI = vlc::mcbpc_i();
const VlcTable<vlc::Mcbpc>& kMcbpcP = vlc::mcbpc_p();
const VlcTable<vlc::Cbpy>& kCbpy = vlc::cbpy();
const VlcTable<vlc::Mvd>& kMvd = vlc::mvd();
const VlcTable<vlc::TCoef>& kTcoef = vlc::tcoef();

// Short coefficient codes (most of them) with their fields, in a table small
// enough to stay in the first-level cache: bits 0 where the next bits begin a
// longer code, an escape or no code, which the full table decodes.
struct ShortCode {
    std::uint8_t bits = 0;
    bool last = false;
    std::uint8_t run = 0;
    std::uint8_t level = 0;
};
constexpr unsigned kShortBits = 9;

std::array<ShortCode, 1u << kShortBits> make_short_codes() {
    std::array<ShortCode, 1u << kShortBits> t{};
    if (kTcoef.depth < kShortBits) return t;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto& f = kTcoef.flat[i << (kTcoef.depth - kShortBits)];
        if (f.value.code == vlc::Code::Valid && f.bits <= kShortBits)
            t[i] = ShortCode{f.bits, f.value.last, f.value.run, f.value.level};
    }
    return t;
}
const std::array<ShortCode, 1u << kShortBits> kShortCodes = make_short_codes();

struct EscapedCoefficient {
    std::int32_t level = 0;
    std::uint32_t run = 0;
    bool last = false;
};

// The fields after an escape code: Sorenson's level of 7 or 11 bits, or
// H.263's of 8; a level of 0 is no coefficient.
Result<EscapedCoefficient> read_escaped(H263Reader& r, bool sorenson_escape) {
    EscapedCoefficient e;
    if (sorenson_escape) {
        auto wide = PENNON_TRY(r.read_bit());
        auto l = PENNON_TRY(r.read_bit());
        auto rn = PENNON_TRY(r.read_bits(6));
        unsigned width = wide ? 11 : 7;
        auto lv = PENNON_TRY(r.read_bits(width));
        // Two's complement of the field's width.
        e.level = static_cast<std::int32_t>(lv << (32 - width)) >> (32 - width);
        e.last = l;
        e.run = rn;
    } else {
        auto l = PENNON_TRY(r.read_bit());
        auto rn = PENNON_TRY(r.read_bits(6));
        auto lv = PENNON_TRY(r.read_bits(8));
        e.level = static_cast<std::int8_t>(lv);
        e.last = l;
        e.run = rn;
    }
    if (e.level == 0) return std::unexpected(Error::of(Kind::InvalidLongCoefficient));
    return e;
}

Result<std::int16_t> decode_mvd_component(H263Reader& r, bool umv) {
    if (umv) return r.read_umv();
    auto code = PENNON_TRY(r.read_vlc(kMvd));
    if (code.code != vlc::Code::Valid) return std::unexpected(Error::of(Kind::InvalidMvd));
    return code.value;
}

}  // namespace

Result<std::int8_t> decode_dquant(H263Reader& reader) {
    return reader.with_transaction([](H263Reader& r) -> Result<std::int8_t> {
        auto bits = PENNON_TRY(r.read_bits(2));
        static constexpr std::int8_t kTable[4] = {-1, -2, 1, 2};
        return kTable[bits];
    });
}

Result<MotionVector> decode_motion_vector(H263Reader& reader, std::uint32_t options, bool has_plusptype) {
    bool umv = (options & types::modes::UNRESTRICTED_MOTION_VECTORS) && has_plusptype;
    return reader.with_transaction([&](H263Reader& r) -> Result<MotionVector> {
        auto x = PENNON_TRY(decode_mvd_component(r, umv));
        auto y = PENNON_TRY(decode_mvd_component(r, umv));
        return MotionVector{x, y};
    });
}

Result<MacroblockHeader> decode_macroblock(H263Reader& r, const types::Picture& picture, std::uint32_t options) {
    MacroblockHeader h;
    const bool intra_picture = picture.picture_type.is(PT::IFrame);
    if (!intra_picture) {
        auto cod = PENNON_TRY(r.read_bit());
        if (cod) {
            h.kind = MacroblockHeader::Kind::Uncoded;
            return h;
        }
        if (!picture.picture_type.is(PT::PFrame) && !picture.picture_type.is(PT::DisposablePFrame))
            return std::unexpected(Error::of(Kind::UnimplementedDecoding));
    }
    auto mcbpc = PENNON_TRY(r.read_vlc(intra_picture ? kMcbpcI : kMcbpcP));
    if (mcbpc.code == vlc::Code::Stuffing) {
        h.kind = MacroblockHeader::Kind::Stuffing;
        return h;
    }
    if (mcbpc.code != vlc::Code::Valid) return std::unexpected(Error::of(Kind::InvalidMacroblockHeader));
    h.kind = MacroblockHeader::Kind::Coded;
    h.mb_type = mcbpc.mb_type;
    h.coded_cb = mcbpc.cb;
    h.coded_cr = mcbpc.cr;
    auto cbpy = PENNON_TRY(r.read_vlc(kCbpy));
    if (cbpy.code != vlc::Code::Valid) return std::unexpected(Error::of(Kind::InvalidMacroblockCodedBits));
    std::uint8_t pattern = types::is_intra(h.mb_type) ? cbpy.bits : static_cast<std::uint8_t>(~cbpy.bits & 0xF);
    for (int i = 0; i < 4; ++i) h.coded_luma[i] = (pattern >> (3 - i)) & 1;
    if (options & types::modes::MODIFIED_QUANTIZATION) return std::unexpected(Error::of(Kind::UnimplementedDecoding));
    if (h.mb_type == MacroblockType::InterQ || h.mb_type == MacroblockType::IntraQ ||
        h.mb_type == MacroblockType::Inter4Vq) {
        auto dq = PENNON_TRY(decode_dquant(r));
        h.d_quantizer = dq;
    }
    if (!types::is_intra(h.mb_type)) {
        h.num_mvd = types::is_inter4v(h.mb_type) ? 4 : 1;
        for (int i = 0; i < h.num_mvd; ++i) {
            auto mv = PENNON_TRY(decode_motion_vector(r, options, picture.has_plusptype));
            h.mvd[i] = mv;
        }
    }
    return h;
}

Result<void> decode_block(H263Reader& r, std::uint32_t decoder_modes, const types::Picture& picture,
                          MacroblockType mb_type, bool coded, Block& out) {
    out.intradc.reset();
    out.coefficients.clear();
    if (types::is_intra(mb_type)) {
        auto dc = PENNON_TRY(r.read_bits(8));
        if (dc == 0 || dc == 128) return std::unexpected(Error::of(Kind::InvalidIntraDc));
        out.intradc = static_cast<std::uint8_t>(dc);
    }
    if (!coded) return {};
    const bool sorenson_escape =
        (decoder_modes & types::decoder_modes::SORENSON_SPARK) && picture.version && *picture.version == 1;
    for (;;) {
        // A short code and its sign from one read of the bits.
        std::uint32_t word;
        if (r.peek_word(word)) {
            const ShortCode f = kShortCodes[word >> (32 - kShortBits)];
            if (f.bits != 0) {
                const bool negative = (word >> (31 - f.bits)) & 1;
                r.advance_in_word(f.bits + 1u);
                out.coefficients.push_back(
                    types::TCoefficient{static_cast<std::int16_t>(negative ? -f.level : f.level), f.run, true});
                if (f.last) break;
                continue;
            }
        }
        auto code = PENNON_TRY(r.read_vlc(kTcoef));
        bool last = false;
        if (code.code == vlc::Code::Valid) {
            auto sign = PENNON_TRY(r.read_bit());
            std::int16_t level = static_cast<std::int16_t>(sign ? -code.level : code.level);
            out.coefficients.push_back(types::TCoefficient{level, code.run, true});
            last = code.last;
        } else if (code.code == vlc::Code::Escape) {
            auto e = PENNON_TRY(read_escaped(r, sorenson_escape));
            out.coefficients.push_back(
                types::TCoefficient{static_cast<std::int16_t>(e.level), static_cast<std::uint8_t>(e.run), false});
            last = e.last;
        } else {
            return std::unexpected(Error::of(Kind::InvalidShortCoefficient));
        }
        if (last) break;
    }
    return {};
}

}  // namespace h263_decoder::parser

namespace h263_decoder::decoder {

namespace {

using error::Error;
using error::Kind;
using types::MacroblockType;

// Where a block's coefficients go while it is parsed.
// For each position, the bit of its row and (8 higher) the bit of its column.
constexpr std::array<std::uint16_t, 64> make_lines() {
    std::array<std::uint16_t, 64> t{};
    for (int i = 0; i < 64; ++i)
        t[i] = static_cast<std::uint16_t>((1u << (kZigZag[i] >> 3)) | (256u << (kZigZag[i] & 7)));
    return t;
}
constexpr std::array<std::uint16_t, 64> kLines = make_lines();

struct CoefficientSink {
    float* coeffs;
    std::int32_t q;
    std::int32_t even;  // 1 for an even quantizer
    unsigned pos = 0;
    unsigned lines = 0x101;  // coefficient 0 is read by every kind
    bool dropped = false;    // a run went past the last coefficient

    void put(std::int32_t level, unsigned run) {
        pos += run;
        if (pos > 63) {
            dropped = true;
            pos = 64;
            return;
        }
        // Signs are taken apart by masks: they are as good as random, so
        // branches on them would be mispredicted half the time.
        const std::int32_t sign = level >> 31;
        const std::int32_t mag = q * (2 * ((level ^ sign) - sign) + 1) - even;
        const std::int32_t rec = std::clamp((mag ^ sign) - sign, -2048, 2047);
        coeffs[kZigZag[pos]] = static_cast<float>(rec);
        lines |= kLines[pos];
        ++pos;
    }
    // A short code's value, dequantised by the table: its float's bits.
    void put_bits(std::uint32_t value, unsigned run) {
        pos += run;
        if (pos > 63) {
            dropped = true;
            pos = 64;
            return;
        }
        coeffs[kZigZag[pos]] = std::bit_cast<float>(value);
        lines |= kLines[pos];
        ++pos;
    }
};

// The short codes once more for each quantizer, with the positive level's
// dequantised value (as float bits) in place of the level: the commonest
// path of the block loop then only flips the sign. A code whose two signs do
// not give opposite non-zero values is left out (bits 0), for put to take.
struct DequantisedCode {
    std::uint8_t bits = 0;
    std::uint8_t run = 0;
    bool last = false;
    std::uint32_t value = 0;
};
using DequantisedCodes = std::array<DequantisedCode, 1u << parser::kShortBits>;

std::array<DequantisedCodes, 32> make_dequantised_codes() {
    std::array<DequantisedCodes, 32> t{};
    for (std::int32_t q = 0; q < 32; ++q) {
        for (std::size_t i = 0; i < parser::kShortCodes.size(); ++i) {
            const parser::ShortCode& f = parser::kShortCodes[i];
            if (f.bits == 0) continue;
            float value[2] = {};
            for (int n = 0; n < 2; ++n) {
                CoefficientSink one{&value[n], q, (q & 1) == 0 ? 1 : 0};
                one.put(n == 0 ? f.level : -std::int32_t{f.level}, 0);
            }
            if (value[0] == 0.0f || value[1] != -value[0]) continue;
            t[q][i] = DequantisedCode{f.bits, f.run, f.last, std::bit_cast<std::uint32_t>(value[0])};
        }
    }
    return t;
}
const std::array<DequantisedCodes, 32> kDequantisedCodes = make_dequantised_codes();

}  // namespace

parser::Result<DctBlock::Kind> decode_dequantised_block(parser::H263Reader& r, std::uint32_t decoder_modes,
                                                        const types::Picture& picture, MacroblockType mb_type,
                                                        bool coded, std::uint8_t quantizer, DctBlock& out) {
    using parser::kShortBits;
    using parser::kTcoef;
    bool has_dc = false;
    std::uint8_t dc_code = 0;
    if (types::is_intra(mb_type)) {
        auto dc = PENNON_TRY(r.read_bits(8));
        if (dc == 0 || dc == 128) return std::unexpected(Error::of(Kind::InvalidIntraDc));
        has_dc = true;
        dc_code = static_cast<std::uint8_t>(dc);
    }
    if (!coded) {
        if (!has_dc) return DctBlock::Kind::Zero;
        out.coeffs[0] = dc_value(dc_code);
        return DctBlock::Kind::Dc;
    }
    // Clearing the whole block costs less than tracking the cells written.
    std::fill(std::begin(out.coeffs), std::end(out.coeffs), 0.0f);
    CoefficientSink sink{out.coeffs, quantizer, (quantizer & 1) == 0 ? 1 : 0};
    if (has_dc) {
        out.coeffs[0] = dc_value(dc_code);
        sink.pos = 1;
    }
    const bool sorenson_escape =
        (decoder_modes & types::decoder_modes::SORENSON_SPARK) && picture.version && *picture.version == 1;
    const std::uint8_t* const data = r.bytes().data();
    const std::size_t size = r.bytes().size();
    std::uint64_t at = r.position();
    static const DequantisedCodes kNone{};
    const DequantisedCodes& codes = quantizer < kDequantisedCodes.size() ? kDequantisedCodes[quantizer] : kNone;
    for (;;) {
        // Short codes and their signs from a cache of at least 57 bits, kept
        // in a register while the codes last.
        if ((at >> 3) + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + (at >> 3), 8);
            word = __builtin_bswap64(word) << (at & 7);
            unsigned left = 64 - static_cast<unsigned>(at & 7);
            bool last = false;
            while (left > kShortBits) {
                const DequantisedCode f = codes[word >> (64 - kShortBits)];
                if (f.bits == 0) break;
                const auto negative = static_cast<std::uint32_t>(word >> (63 - f.bits)) & 1;
                const unsigned used = f.bits + 1u;
                word <<= used;
                left -= used;
                at += used;
                sink.put_bits(f.value ^ (negative << 31), f.run);
                if (f.last) {
                    last = true;
                    break;
                }
            }
            if (last) break;
            // The cache ran low: refill it; otherwise the next code is one
            // the short table does not hold.
            if (left <= kShortBits) continue;
        }
        r.seek(at);
        auto code = PENNON_TRY(r.read_vlc(kTcoef));
        bool last = false;
        if (code.code == parser::vlc::Code::Valid) {
            auto sign = PENNON_TRY(r.read_bit());
            sink.put(sign ? -std::int32_t{code.level} : std::int32_t{code.level}, code.run);
            last = code.last;
        } else if (code.code == parser::vlc::Code::Escape) {
            auto e = PENNON_TRY(parser::read_escaped(r, sorenson_escape));
            sink.put(e.level, e.run);
            last = e.last;
        } else {
            return std::unexpected(Error::of(Kind::InvalidShortCoefficient));
        }
        at = r.position();
        if (last) break;
    }
    r.seek(at);
    if (sink.dropped) return DctBlock::Kind::Zero;
    const unsigned rows = sink.lines & 0xFF;
    const unsigned cols = sink.lines >> 8;
    return block_kind(out, rows, cols);
}

}  // namespace h263_decoder::decoder
