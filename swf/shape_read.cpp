// DefineShape bodies, style arrays, gradients, shape records and glyph outlines.
#include "base/log.hpp"
#include "base/try.hpp"
#include "swf/read.hpp"
#include "swf/read_detail.hpp"
#include "swf/types/shape.hpp"

namespace swf::read {
namespace {

// Reads shape bodies, their style arrays and the bit-packed edge and style-change records, for
// DefineShape as well as glyph outlines. Styles are byte-aligned and go through a Reader, while
// records go through a BitReader held by the calling loop. A ShapeContext travels with that loop
// and holds the current index widths, which a record with new styles replaces. The loop ends at
// the empty record, and only then does finish_bits move the Reader on.
constexpr const char* kShapesTarget = "swf::shapes::read";

types::GradientSpread spread_of(std::uint8_t bits) {
    // Two bits arrive here, and the unassigned value 3 falls back to Pad like 0.
    switch (bits) {
        case 1: return types::GradientSpread::Reflect;
        case 2: return types::GradientSpread::Repeat;
        default: return types::GradientSpread::Pad;
    }
}

types::GradientInterpolation interpolation_of(std::uint8_t bits) {
    return bits == 1 ? types::GradientInterpolation::LinearRgb : types::GradientInterpolation::Rgb;
}

// A style count: one byte, or from shape version 2 an extended 16-bit count after 0xFF.
Result<std::uint16_t> read_style_count(Reader& r, std::uint8_t shape_version) {
    std::uint16_t count = PENNON_TRY(r.read_u8());
    // 0xFF 0x2C 0x01 gives 300 from version 2 on; in version 1 the 0xFF is itself the count, 255.
    if (shape_version >= 2 && count == 0xFF) count = PENNON_TRY(r.read_u16());
    return count;
}

}  // namespace

// Clears the reserved value 3 from the join and cap fields, with a warning each.
types::LineStyleFlag correct_line_style_flags(std::uint16_t raw) {
    using F = types::LineStyleFlag;
    // Comparing with the whole mask matches only when both bits of the field are set; testing for
    // nonzero would also catch valid styles.
    if ((raw & F::JOIN_STYLE) == F::JOIN_STYLE) {
        PENNON_WARN(kShapesTarget, "Invalid line join style");
        raw &= static_cast<std::uint16_t>(~F::JOIN_STYLE);
    }
    if ((raw & F::START_CAP_STYLE) == F::START_CAP_STYLE) {
        PENNON_WARN(kShapesTarget, "Invalid line start cap style");
        raw &= static_cast<std::uint16_t>(~F::START_CAP_STYLE);
    }
    if ((raw & F::END_CAP_STYLE) == F::END_CAP_STYLE) {
        PENNON_WARN(kShapesTarget, "Invalid line end cap style");
        raw &= static_cast<std::uint16_t>(~F::END_CAP_STYLE);
    }
    return F{raw};
}

Result<types::Shape> Reader::read_define_shape(std::uint8_t version) {
    types::Shape shape;
    shape.version = version;
    shape.id = PENNON_TRY(read_u16());
    shape.shape_bounds = PENNON_TRY(read_rectangle());
    if (version >= 4) {
        shape.edge_bounds = PENNON_TRY(read_rectangle());
        // Only the three low bits are kept as flags.
        shape.flags.bits = PENNON_TRY(read_u8()) & 0x07;
    } else {
        // Versions below 4 store neither edge bounds nor flags, so both are filled in here.
        shape.edge_bounds = shape.shape_bounds;
        shape.flags.bits = types::ShapeFlag::HAS_NON_SCALING_STROKES;
    }
    auto styles = PENNON_TRY(read_shape_styles(version));
    shape.styles = std::move(styles.styles);
    // Holds both the movie version and the shape version, as nested styles need the two
    // separately.
    types::ShapeContext context{version_, version, styles.num_fill_bits, styles.num_line_bits};
    // The styles must be read before this point, because the BitReader takes its start from
    // input_, which then stays put until finish_bits.
    BitReader bits(input_);
    for (;;) {
        auto record = PENNON_TRY(read_shape_record(bits, context));
        if (!record) break;
        shape.shape.push_back(std::move(*record));
    }
    finish_bits(bits);
    return shape;
}

// Reads fills, then lines, then the byte of index widths, in stream order. Records use these
// widths to read style indexes, so they belong to this pair of arrays.
Result<types::ShapeStylesRead> Reader::read_shape_styles(std::uint8_t shape_version) {
    types::ShapeStylesRead out;
    auto num_fills = PENNON_TRY(read_style_count(*this, shape_version));
    out.styles.fill_styles.reserve(num_fills);
    for (std::uint32_t i = 0; i < num_fills; ++i)
        out.styles.fill_styles.push_back(PENNON_TRY(read_fill_style(shape_version)));

    auto num_lines = PENNON_TRY(read_style_count(*this, shape_version));
    out.styles.line_styles.reserve(num_lines);
    for (std::uint32_t i = 0; i < num_lines; ++i) {
        types::LineStyle style;
        style.width = types::Twips{PENNON_TRY(read_u16())};
        if (shape_version < 4) {
            // Colors carry an alpha byte only from shape version 3.
            auto color = shape_version >= 3 ? PENNON_TRY(read_rgba()) : PENNON_TRY(read_rgb());
            style.fill_style = types::FillStyle(color);
        } else {
            style.flags = correct_line_style_flags(PENNON_TRY(read_u16()));
            // The miter limit is in the data only for miter joins, so the corrected flags decide
            // how many bytes this style takes.
            if (style.flags.join_style() == types::LineStyleFlag::MITER) style.miter_limit = PENNON_TRY(read_fixed8());
            // A line has either a full fill style or a plain RGBA color, not both.
            if (style.flags.contains(types::LineStyleFlag::HAS_FILL))
                style.fill_style = PENNON_TRY(read_fill_style(shape_version));
            else style.fill_style = types::FillStyle(PENNON_TRY(read_rgba()));
        }
        out.styles.line_styles.push_back(std::move(style));
    }
    auto widths = PENNON_TRY(read_u8());
    // The high half is the fill width, the low half the line width: 0x21 means 2 bits per fill
    // index and 1 per line index.
    out.num_fill_bits = widths >> 4;
    out.num_line_bits = widths & 0x0F;
    return out;
}

Result<types::FillStyle> Reader::read_fill_style(std::uint8_t shape_version) {
    auto type = PENNON_TRY(read_u8());
    switch (type) {
        case 0x00: {
            auto color = shape_version >= 3 ? PENNON_TRY(read_rgba()) : PENNON_TRY(read_rgb());
            return types::FillStyle(color);
        }
        case 0x10:
        case 0x12:
        case 0x13: {
            auto gradient = PENNON_TRY(read_gradient(shape_version));
            types::Fixed8 focal;
            // The focal point follows the gradient in the data, so it is read before the test for
            // an empty gradient. Returning earlier would leave its two bytes to be taken as the
            // next style.
            if (type == 0x13) focal = PENNON_TRY(read_fixed8());
            // A gradient without records paints opaque black.
            if (!gradient) return types::FillStyle(types::Color::black());
            if (type == 0x10) return types::FillStyle(types::LinearGradient{std::move(*gradient)});
            if (type == 0x12) return types::FillStyle(types::RadialGradient{std::move(*gradient)});
            return types::FillStyle(types::FocalGradient{std::move(*gradient), focal});
        }
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43: {
            types::BitmapFill fill;
            fill.id = PENNON_TRY(read_u16());
            fill.matrix = PENNON_TRY(read_matrix());
            // Bit 0 set turns repeating off and bit 1 set turns smoothing off: 0x40 repeats, 0x43
            // does neither.
            fill.is_repeating = (type & 0x01) == 0;
            // Smoothing also depends on the movie's version, unlike the color format, which
            // follows the shape version.
            fill.is_smoothed = (type & 0x02) == 0 && version_ >= 8;
            return types::FillStyle(fill);
        }
        default: return std::unexpected(Error::invalid_data("Invalid fill style."));
    }
}

Result<std::optional<types::Gradient>> Reader::read_gradient(std::uint8_t shape_version) {
    types::Gradient g;
    g.matrix = PENNON_TRY(read_matrix());
    auto flags = PENNON_TRY(read_u8());
    // One byte packs three fields: 0x53 gives spread 1 (Reflect), interpolation 1 (LinearRgb) and
    // 3 records.
    g.spread = spread_of(flags >> 6);
    g.interpolation = interpolation_of((flags >> 4) & 0x03);
    std::uint8_t count = flags & 0x0F;
    // An empty optional means no records, not an error; the matrix and flag byte have been
    // consumed by then.
    if (count == 0) return std::optional<types::Gradient>();
    g.records.reserve(count);
    for (std::uint8_t i = 0; i < count; ++i) {
        types::GradientRecord rec;
        rec.ratio = PENNON_TRY(read_u8());
        rec.color = shape_version >= 3 ? PENNON_TRY(read_rgba()) : PENNON_TRY(read_rgb());
        g.records.push_back(rec);
    }
    return std::optional<types::Gradient>(std::move(g));
}

// Reads one record from the caller's bit position and gives an empty optional at the end marker, a
// non-edge record whose five flags are all zero. Both arguments are updated in place, so the
// caller must pass the same pair for the whole outline.
Result<std::optional<types::ShapeRecord>> Reader::read_shape_record(BitReader& bits, types::ShapeContext& context) {
    using Opt = std::optional<types::ShapeRecord>;
    bool is_edge = PENNON_TRY(bits.read_bit());
    if (!is_edge) {
        auto flags = PENNON_TRY(bits.read_ubits(5));
        if (flags == 0) return Opt();
        types::StyleChange change;
        auto& d = *change.data;
        if (flags & 0x01) {
            // The move has its own width, separate from the index widths; a width of 0 gives the
            // point 0, 0.
            auto n = PENNON_TRY(bits.read_ubits(5));
            auto x = PENNON_TRY(bits.read_sbits_twips(n));
            auto y = PENNON_TRY(bits.read_sbits_twips(n));
            d.move_to = types::Point<types::Twips>{x, y};
        }
        // These indexes use the widths in force before this record, even when it also brings new
        // styles, as the context changes only further down.
        if (flags & 0x02) d.fill_style_0 = PENNON_TRY(bits.read_ubits(context.num_fill_bits));
        if (flags & 0x04) d.fill_style_1 = PENNON_TRY(bits.read_ubits(context.num_fill_bits));
        if (flags & 0x08) d.line_style = PENNON_TRY(bits.read_ubits(context.num_line_bits));
        if (flags & 0x10) {
            // New styles sit on whole bytes; bit reading resumes at the next byte.
            Reader styles_reader(bits.remaining(), context.swf_version);
            auto styles = PENNON_TRY(styles_reader.read_shape_styles(context.shape_version));
            // Later records index the new arrays, so their widths must replace the old ones.
            context.num_fill_bits = styles.num_fill_bits;
            context.num_line_bits = styles.num_line_bits;
            d.new_styles = std::move(styles.styles);
            // The old bit reader still stands before the styles; without this, the style bytes
            // would be read again as records.
            bits = BitReader(styles_reader.as_slice());
        }
        return Opt(types::ShapeRecord(std::move(change)));
    }
    bool is_straight = PENNON_TRY(bits.read_bit());
    // The stored width is 2 less than the real one, so 0 to 15 stands for 2 to 17 bits.
    auto n = PENNON_TRY(bits.read_ubits(4)) + 2;
    if (is_straight) {
        types::StraightEdge edge;
        bool general = PENNON_TRY(bits.read_bit());
        if (general) {
            edge.delta.dx = PENNON_TRY(bits.read_sbits_twips(n));
            edge.delta.dy = PENNON_TRY(bits.read_sbits_twips(n));
        } else if (PENNON_TRY(bits.read_bit())) {
            edge.delta.dy = PENNON_TRY(bits.read_sbits_twips(n));
        } else {
            edge.delta.dx = PENNON_TRY(bits.read_sbits_twips(n));
        }
        return Opt(types::ShapeRecord(edge));
    }
    types::CurvedEdge edge;
    // The control point's delta comes before the anchor's, and all four values share one width.
    edge.control_delta.dx = PENNON_TRY(bits.read_sbits_twips(n));
    edge.control_delta.dy = PENNON_TRY(bits.read_sbits_twips(n));
    edge.anchor_delta.dx = PENNON_TRY(bits.read_sbits_twips(n));
    edge.anchor_delta.dy = PENNON_TRY(bits.read_sbits_twips(n));
    return Opt(types::ShapeRecord(edge));
}

Result<std::vector<types::ShapeRecord>> Reader::read_glyph_shape() {
    auto widths = PENNON_TRY(read_u8());
    // Glyphs have no style arrays in front, only the byte of index widths. Shape version 1 makes
    // any styles inside the records use one-byte counts and RGB colors.
    types::ShapeContext context{version_, 1, static_cast<std::uint8_t>(widths >> 4),
                                static_cast<std::uint8_t>(widths & 0x0F)};
    std::vector<types::ShapeRecord> records;
    BitReader bits(input_);
    for (;;) {
        auto record = PENNON_TRY(read_shape_record(bits, context));
        if (!record) break;
        records.push_back(std::move(*record));
    }
    // Leaves the Reader on the first whole byte after the end marker, ready for what follows the
    // glyph.
    finish_bits(bits);
    return records;
}

}  // namespace swf::read
