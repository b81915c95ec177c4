#include "video/h263/macroblock.hpp"

#include <array>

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

#define H263_TRY(var, expr)                                \
    auto var##_r = (expr);                                 \
    if (!var##_r) return std::unexpected(var##_r.error()); \
    auto var = *var##_r

Result<std::int16_t> decode_mvd_component(H263Reader& r, bool umv) {
    if (umv) return r.read_umv();
    H263_TRY(code, r.read_vlc(kMvd));
    if (code.code != vlc::Code::Valid) return std::unexpected(Error::of(Kind::InvalidMvd));
    return code.value;
}

}  // namespace

Result<std::int8_t> decode_dquant(H263Reader& reader) {
    return reader.with_transaction([](H263Reader& r) -> Result<std::int8_t> {
        H263_TRY(bits, r.read_bits(2));
        static constexpr std::int8_t kTable[4] = {-1, -2, 1, 2};
        return kTable[bits];
    });
}

Result<MotionVector> decode_motion_vector(H263Reader& reader, std::uint32_t options, bool has_plusptype) {
    bool umv = (options & types::modes::UNRESTRICTED_MOTION_VECTORS) && has_plusptype;
    return reader.with_transaction([&](H263Reader& r) -> Result<MotionVector> {
        H263_TRY(x, decode_mvd_component(r, umv));
        H263_TRY(y, decode_mvd_component(r, umv));
        return MotionVector{x, y};
    });
}

Result<MacroblockHeader> decode_macroblock(H263Reader& r, const types::Picture& picture, std::uint32_t options) {
    MacroblockHeader h;
    const bool intra_picture = picture.picture_type.is(PT::IFrame);
    if (!intra_picture) {
        H263_TRY(cod, r.read_bit());
        if (cod) {
            h.kind = MacroblockHeader::Kind::Uncoded;
            return h;
        }
        if (!picture.picture_type.is(PT::PFrame) && !picture.picture_type.is(PT::DisposablePFrame))
            return std::unexpected(Error::of(Kind::UnimplementedDecoding));
    }
    H263_TRY(mcbpc, r.read_vlc(intra_picture ? kMcbpcI : kMcbpcP));
    if (mcbpc.code == vlc::Code::Stuffing) {
        h.kind = MacroblockHeader::Kind::Stuffing;
        return h;
    }
    if (mcbpc.code != vlc::Code::Valid) return std::unexpected(Error::of(Kind::InvalidMacroblockHeader));
    h.kind = MacroblockHeader::Kind::Coded;
    h.mb_type = mcbpc.mb_type;
    h.coded_cb = mcbpc.cb;
    h.coded_cr = mcbpc.cr;
    H263_TRY(cbpy, r.read_vlc(kCbpy));
    if (cbpy.code != vlc::Code::Valid) return std::unexpected(Error::of(Kind::InvalidMacroblockCodedBits));
    std::uint8_t pattern = types::is_intra(h.mb_type) ? cbpy.bits : static_cast<std::uint8_t>(~cbpy.bits & 0xF);
    for (int i = 0; i < 4; ++i) h.coded_luma[i] = (pattern >> (3 - i)) & 1;
    if (options & types::modes::MODIFIED_QUANTIZATION) return std::unexpected(Error::of(Kind::UnimplementedDecoding));
    if (h.mb_type == MacroblockType::InterQ || h.mb_type == MacroblockType::IntraQ ||
        h.mb_type == MacroblockType::Inter4Vq) {
        H263_TRY(dq, decode_dquant(r));
        h.d_quantizer = dq;
    }
    if (!types::is_intra(h.mb_type)) {
        h.num_mvd = types::is_inter4v(h.mb_type) ? 4 : 1;
        for (int i = 0; i < h.num_mvd; ++i) {
            H263_TRY(mv, decode_motion_vector(r, options, picture.has_plusptype));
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
        H263_TRY(dc, r.read_bits(8));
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
        H263_TRY(code, r.read_vlc(kTcoef));
        bool last = false;
        if (code.code == vlc::Code::Valid) {
            H263_TRY(sign, r.read_bit());
            std::int16_t level = static_cast<std::int16_t>(sign ? -code.level : code.level);
            out.coefficients.push_back(types::TCoefficient{level, code.run, true});
            last = code.last;
        } else if (code.code == vlc::Code::Escape) {
            std::int32_t level = 0;
            std::uint32_t run = 0;
            if (sorenson_escape) {
                H263_TRY(wide, r.read_bit());
                H263_TRY(l, r.read_bit());
                H263_TRY(rn, r.read_bits(6));
                unsigned width = wide ? 11 : 7;
                H263_TRY(lv, r.read_bits(width));
                // Two's complement of the field's width.
                level = static_cast<std::int32_t>(lv << (32 - width)) >> (32 - width);
                last = l;
                run = rn;
            } else {
                H263_TRY(l, r.read_bit());
                H263_TRY(rn, r.read_bits(6));
                H263_TRY(lv, r.read_bits(8));
                level = static_cast<std::int8_t>(lv);
                last = l;
                run = rn;
            }
            if (level == 0) return std::unexpected(Error::of(Kind::InvalidLongCoefficient));
            out.coefficients.push_back(
                types::TCoefficient{static_cast<std::int16_t>(level), static_cast<std::uint8_t>(run), false});
        } else {
            return std::unexpected(Error::of(Kind::InvalidShortCoefficient));
        }
        if (last) break;
    }
    return {};
}

}  // namespace h263_decoder::parser
