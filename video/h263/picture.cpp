/*
 * Turns the bits after a picture start code into a Picture, in either the Sorenson Spark or the
 * standard layout. decode_picture finds the start code, picks the layout from decoder_modes and
 * passes one local Picture by reference through the helpers, which fill it in bitstream order.
 * That order is fixed, because has_plusptype, has_opptype and the options set by early fields
 * decide which later fields are present. A failed helper passes its error up; the transactions
 * rewind only the reader, and the half-filled Picture is dropped.
 */
#include "video/h263/picture.hpp"

#include "base/try.hpp"

namespace h263_decoder::parser {

namespace {

using error::Error;
using error::Kind;
using types::Picture;
using types::PictureTypeCode;
using types::SourceFormat;
namespace modes = types::modes;
using PT = PictureTypeCode::Kind;

Result<void> fail(Kind k) { return std::unexpected(Error::of(k)); }

// A list ended by a zero bit: each one bit announces another byte, so 1 00000101 0 yields the
// single byte 5. The bytes gather in a local vector and reach p only once the closing zero is
// read. Each turn takes nine bits, so running out of input ends the loop with an error.
Result<void> decode_pei(H263Reader& r, Picture& p) {
    return r.with_transaction([&](H263Reader& r) -> Result<void> {
        std::vector<std::uint8_t> extra;
        for (;;) {
            auto pei = PENNON_TRY(r.read_bit());
            if (!pei) break;
            auto byte = PENNON_TRY(r.read_bits(8));
            extra.push_back(static_cast<std::uint8_t>(byte));
        }
        p.extra = std::move(extra);
        return {};
    });
}

// The version is the five bits decode_picture has already taken after the start code. There is no
// transaction here, so a failure midway leaves the reader advanced until decode_picture rewinds
// it.
Result<void> decode_sorenson(H263Reader& r, std::uint32_t version, Picture& p) {
    p.version = static_cast<std::uint8_t>(version);
    auto tr = PENNON_TRY(r.read_bits(8));
    p.temporal_reference = static_cast<std::uint16_t>(tr);
    auto source = PENNON_TRY(r.read_bits(3));
    switch (source) {
        case 0: {
            auto w = PENNON_TRY(r.read_bits(8));
            auto h = PENNON_TRY(r.read_bits(8));
            p.format = SourceFormat::custom_size(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
            break;
        }
        case 1: {
            auto w = PENNON_TRY(r.read_bits(16));
            auto h = PENNON_TRY(r.read_bits(16));
            p.format = SourceFormat::custom_size(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
            break;
        }
        case 2: p.format = SourceFormat::of(SourceFormat::Kind::Cif); break;
        case 3: p.format = SourceFormat::of(SourceFormat::Kind::Qcif); break;
        case 4: p.format = SourceFormat::of(SourceFormat::Kind::SubQcif); break;
        case 5: p.format = SourceFormat::custom_size(320, 240); break;
        case 6: p.format = SourceFormat::custom_size(160, 120); break;
        default: p.format = SourceFormat::of(SourceFormat::Kind::ReservedFormat); break;
    }
    auto type = PENNON_TRY(r.read_bits(2));
    switch (type) {
        case 0: p.picture_type = PictureTypeCode::of(PT::IFrame); break;
        case 1: p.picture_type = PictureTypeCode::of(PT::PFrame); break;
        case 2: p.picture_type = PictureTypeCode::of(PT::DisposablePFrame); break;
        default: p.picture_type = PictureTypeCode::reserved(3); break;
    }
    auto deblock = PENNON_TRY(r.read_bit());
    p.options = deblock ? modes::SORENSON_DEBLOCKING : 0;
    auto quant = PENNON_TRY(r.read_bits(5));
    p.quantizer = static_cast<std::uint8_t>(quant);
    return decode_pei(r, p);
}

// Codes 0, 6 and 7 fall to the reserved format. The numbering differs from the Sorenson one above,
// where 3 means Qcif and not Cif, so the two switches can't be merged.
SourceFormat fixed_format(std::uint32_t code) {
    switch (code) {
        case 1: return SourceFormat::of(SourceFormat::Kind::SubQcif);
        case 2: return SourceFormat::of(SourceFormat::Kind::Qcif);
        case 3: return SourceFormat::of(SourceFormat::Kind::Cif);
        case 4: return SourceFormat::of(SourceFormat::Kind::Cif4);
        case 5: return SourceFormat::of(SourceFormat::Kind::Cif16);
        default: return SourceFormat::of(SourceFormat::Kind::ReservedFormat);
    }
}

// PTYPE; true when PLUSPTYPE follows.
Result<bool> decode_ptype(H263Reader& r, Picture& p) {
    return r.with_transaction([&](H263Reader& r) -> Result<bool> {
        auto bits = PENNON_TRY(r.read_bits(8));
        // The first two bits must be 1 and 0. The byte 0x82, for instance, passes with no mode
        // flags and source format 2, Qcif.
        if (!(bits & 0x80) || (bits & 0x40)) return std::unexpected(Error::of(Kind::InvalidPType));
        std::uint32_t m = 0;
        if (bits & 0x20) m |= modes::SPLIT_SCREEN;
        if (bits & 0x10) m |= modes::DOCUMENT_CAMERA;
        if (bits & 0x08) m |= modes::FREEZE_RELEASE;
        std::uint32_t source = bits & 7;
        if (source == 0) return std::unexpected(Error::of(Kind::InvalidPType));
        p.options = m;
        // Format 7 announces PLUSPTYPE, which carries the picture type and further options itself,
        // so the five remaining PTYPE bits are not there to read.
        if (source == 7) return true;
        p.format = fixed_format(source);
        auto more = PENNON_TRY(r.read_bits(5));
        p.picture_type = PictureTypeCode::of((more & 0x10) ? PT::PFrame : PT::IFrame);
        if (more & 0x08) p.options |= modes::UNRESTRICTED_MOTION_VECTORS;
        if (more & 0x04) p.options |= modes::ARITHMETIC_CODING;
        if (more & 0x02) p.options |= modes::ADVANCED_PREDICTION;
        if (more & 0x01) p.picture_type = PictureTypeCode::of(PT::PbFrame);
        return false;
    });
}

// Called at one of two places, since these fields sit inside the PLUSPTYPE part when it is present
// and after the quantizer otherwise. Without the CPM bit the indicator in p is left as it was.
Result<void> decode_cpm_and_psbi(H263Reader& r, Picture& p) {
    return r.with_transaction([&](H263Reader& r) -> Result<void> {
        auto cpm = PENNON_TRY(r.read_bit());
        if (cpm) {
            auto psbi = PENNON_TRY(r.read_bits(2));
            p.picture_sub_bitstream_indicator = static_cast<std::uint8_t>(psbi);
        }
        return {};
    });
}

Result<void> decode_cpfmt(H263Reader& r, Picture& p) {
    return r.with_transaction([&](H263Reader& r) -> Result<void> {
        auto par = PENNON_TRY(r.read_bits(4));
        types::PixelAspectRatio ratio;
        using PK = types::PixelAspectRatio::Kind;
        switch (par) {
            case 0: return fail(Kind::PictureFormatInvalid);
            case 1: ratio.kind = PK::Square; break;
            case 2: ratio.kind = PK::Par12To11; break;
            case 3: ratio.kind = PK::Par10To11; break;
            case 4: ratio.kind = PK::Par16To11; break;
            case 5: ratio.kind = PK::Par40To33; break;
            case 15: ratio.kind = PK::ExtendedPar; break;
            default:
                ratio.kind = PK::ReservedPar;
                ratio.code = static_cast<std::uint8_t>(par);
                break;
        }
        auto pwi = PENNON_TRY(r.read_bits(9));
        auto marker = PENNON_TRY(r.read_bit());
        if (!marker) return fail(Kind::PictureFormatInvalid);
        auto phi = PENNON_TRY(r.read_bits(9));
        if (ratio.kind == PK::ExtendedPar) {
            auto pw = PENNON_TRY(r.read_bits(8));
            auto ph = PENNON_TRY(r.read_bits(8));
            if (pw == 0 || ph == 0) return fail(Kind::PictureFormatInvalid);
            ratio.par_width = static_cast<std::uint8_t>(pw);
            ratio.par_height = static_cast<std::uint8_t>(ph);
        }
        SourceFormat f;
        f.kind = SourceFormat::Kind::Custom;
        f.custom.pixel_aspect_ratio = ratio;
        // Sizes are sent in units of four samples, and the width is sent less one: pwi 87 and phi
        // 72 give 352 by 288.
        f.custom.picture_width_indication = static_cast<std::uint16_t>((pwi + 1) * 4);
        f.custom.picture_height_indication = static_cast<std::uint16_t>(phi * 4);
        p.format = f;
        return {};
    });
}

// previous may be null; it serves only to carry options over when this header does not repeat
// them. p must already hold the PTYPE options and the low byte of the temporal reference, as both
// are extended here.
Result<void> decode_plusptype(H263Reader& r, Picture& p, const Picture* previous) {
    return r.with_transaction([&](H263Reader& r) -> Result<void> {
        auto ufep = PENNON_TRY(r.read_bits(3));
        bool custom = false;
        bool custom_clock = false;
        if (ufep == 1) {
            // Eighteen bits: three of source format, one custom clock flag, ten options and four
            // closing bits that must be 1000.
            auto opp = PENNON_TRY(r.read_bits(18));
            std::uint32_t source = (opp >> 15) & 7;
            if (source == 6) custom = true;
            else p.format = fixed_format(source == 7 ? 0 : source);
            custom_clock = (opp >> 14) & 1;
            // Bits 5 to 14 of OPPTYPE are the options of bits 3 to 12, in order.
            for (int i = 0; i < 10; ++i)
                if ((opp >> (13 - i)) & 1) p.options |= 1u << (3 + i);
            if ((opp & 0xF) != 0x8) return fail(Kind::InvalidPlusPType);
            p.has_opptype = true;
        } else if (ufep == 0) {
            // Only options within the mask are inherited; with no previous picture none are.
            if (previous) p.options |= previous->options & modes::OPPTYPE_OPTIONS;
        } else {
            return fail(Kind::InvalidPlusPType);
        }
        // Nine bits: three of picture type, three flags and three closing bits that must be 001.
        auto mpp = PENNON_TRY(r.read_bits(9));
        switch ((mpp >> 6) & 7) {
            case 0: p.picture_type = PictureTypeCode::of(PT::IFrame); break;
            case 1: p.picture_type = PictureTypeCode::of(PT::PFrame); break;
            case 2: p.picture_type = PictureTypeCode::of(PT::ImprovedPbFrame); break;
            case 3: p.picture_type = PictureTypeCode::of(PT::BFrame); break;
            case 4: p.picture_type = PictureTypeCode::of(PT::EiFrame); break;
            case 5: p.picture_type = PictureTypeCode::of(PT::EpFrame); break;
            default: p.picture_type = PictureTypeCode::reserved(static_cast<std::uint8_t>((mpp >> 6) & 7)); break;
        }
        if (mpp & 0x20) p.options |= modes::REFERENCE_PICTURE_RESAMPLING;
        if (mpp & 0x10) p.options |= modes::REDUCED_RESOLUTION_UPDATE;
        if (mpp & 0x08) p.options |= modes::ROUNDING_TYPE_ONE;
        if ((mpp & 7) != 1) return fail(Kind::InvalidPlusPType);
        if (auto c = decode_cpm_and_psbi(r, p); !c) return c;
        if (custom)
            if (auto c = decode_cpfmt(r, p); !c) return c;
        if (custom_clock) {
            auto cpcfc = PENNON_TRY(r.read_bits(8));
            p.custom_picture_clock =
                std::pair<bool, std::uint8_t>{(cpcfc & 0x80) != 0, static_cast<std::uint8_t>(cpcfc & 0x7F)};
            auto etr = PENNON_TRY(r.read_bits(2));
            // Two more high bits for the eight that decode_standard stored: a reference of 5 with
            // etr 2 becomes 517.
            p.temporal_reference = static_cast<std::uint16_t>(p.temporal_reference | (etr << 8));
        }
        // The option alone does not prove the field is present, since it may be inherited from the
        // previous picture; has_opptype says the options were sent in this header. A single 1
        // gives range 1, 01 gives range 2 and 00 is invalid.
        if (p.has_opptype && (p.options & modes::UNRESTRICTED_MOTION_VECTORS)) {
            auto a = PENNON_TRY(r.read_bit());
            if (a) {
                p.motion_vector_range = 1;
            } else {
                auto b = PENNON_TRY(r.read_bit());
                if (!b) return fail(Kind::InvalidBitstream);
                p.motion_vector_range = 2;
            }
        }
        if (p.has_opptype && (p.options & modes::SLICE_STRUCTURED)) {
            auto sss = PENNON_TRY(r.read_bits(2));
            p.slice_submodes = static_cast<std::uint8_t>(sss);
        }
        return {};
    });
}

Result<void> decode_standard(H263Reader& r, std::uint32_t decoder_modes, const Picture* previous, Picture& p) {
    auto tr = PENNON_TRY(r.read_bits(8));
    p.temporal_reference = static_cast<std::uint16_t>(tr);
    auto plus = PENNON_TRY(decode_ptype(r, p));
    if (plus) {
        p.has_plusptype = true;
        if (auto s = decode_plusptype(r, p, previous); !s) return s;
    }
    // The caller's modes decide whether layer numbers are read, not a bit of the header. A mode
    // that does not match the stream would shift every field after this point.
    if (decoder_modes & types::decoder_modes::SCALABILITY) {
        auto el = PENNON_TRY(r.read_bits(4));
        p.enhancement_layer = static_cast<std::uint8_t>(el);
        if (p.has_opptype) {
            auto rl = PENNON_TRY(r.read_bits(4));
            p.reference_layer = static_cast<std::uint8_t>(rl);
        }
    }
    if (p.has_opptype && (p.options & modes::REFERENCE_PICTURE_SELECTION)) {
        auto rpsmf = PENNON_TRY(r.read_bits(3));
        p.reference_picture_selection_mode = static_cast<std::uint8_t>(rpsmf);
    }
    // Unlike the mode field above, this part is read for inherited options too, so has_opptype is
    // not tested.
    if (p.options & modes::REFERENCE_PICTURE_SELECTION) {
        auto trpi = PENNON_TRY(r.read_bit());
        if (trpi) {
            auto trp = PENNON_TRY(r.read_bits(10));
            p.prediction_reference = static_cast<std::uint16_t>(trp);
        }
        // The back-channel part is either a 1 with a message behind it, which is not supported, or
        // the pair 01. The pair 00 is invalid.
        auto bci = PENNON_TRY(r.read_bit());
        if (bci) return fail(Kind::UnimplementedDecoding);
        auto bci2 = PENNON_TRY(r.read_bit());
        if (!bci2) return fail(Kind::InvalidBitstream);
    }
    // Refused here because the mode's own parameters would come next and nothing below parses
    // them; the quantizer would be read from their bits.
    if (p.options & modes::REFERENCE_PICTURE_RESAMPLING) return fail(Kind::UnimplementedDecoding);
    if (previous && !same_format(previous->format, p.format)) return fail(Kind::UnimplementedDecoding);
    auto quant = PENNON_TRY(r.read_bits(5));
    p.quantizer = static_cast<std::uint8_t>(quant);
    if (!p.has_plusptype)
        if (auto c = decode_cpm_and_psbi(r, p); !c) return c;
    if (p.picture_type.is(PT::PbFrame) || p.picture_type.is(PT::ImprovedPbFrame)) {
        auto trb = PENNON_TRY(r.read_bits(p.custom_picture_clock ? 5 : 3));
        p.pb_reference = static_cast<std::uint8_t>(trb);
        auto dbquant = PENNON_TRY(r.read_bits(2));
        p.pb_quantizer = static_cast<std::uint8_t>(dbquant);
    }
    return decode_pei(r, p);
}

}  // namespace

// Two missing formats count as equal, and a missing one never equals a present one.
bool same_format(const std::optional<SourceFormat>& a, const std::optional<SourceFormat>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// Three outcomes: a picture, an empty optional for a start code of another kind, or an error. Only
// the first leaves the reader moved.
Result<std::optional<Picture>> decode_picture(H263Reader& reader, std::uint32_t decoder_modes,
                                              const Picture* previous) {
    return reader.with_transaction_union([&](H263Reader& r) -> Result<std::optional<Picture>> {
        auto offset = PENNON_TRY(r.recognize_start_code());
        if (!offset) return std::unexpected(Error::of(Kind::MiddleOfBitstream));
        // The offset covers the bits ahead of the start code and 17 the code itself, so an offset
        // of 3 skips 20 bits.
        PENNON_TRY_VOID(r.skip_bits(*offset + 17));
        auto first = PENNON_TRY(r.read_bits(5));
        Picture p;
        if (decoder_modes & types::decoder_modes::SORENSON_SPARK) {
            PENNON_TRY_VOID(decode_sorenson(r, first, p));
        } else {
            // A nonzero number belongs to another start code, such as a group of blocks header;
            // that is not an error, and the rewind leaves it for the caller to read.
            if (first != 0) return std::optional<Picture>();
            PENNON_TRY_VOID(decode_standard(r, decoder_modes, previous, p));
        }
        return std::optional<Picture>(std::move(p));
    });
}

}  // namespace h263_decoder::parser
