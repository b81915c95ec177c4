// DefineMorphShape and DefineMorphShape2 bodies.
#include "base/try.hpp"
#include "swf/read.hpp"
#include "swf/read_detail.hpp"
#include "swf/types/morph_shape.hpp"

namespace swf::read {
namespace {

// A first byte below 0xFF is the count itself; 0xFF says that a 16-bit count follows. The byte
// 0xFE gives 254, while FF 2C 01 gives 300. The wide form is taken as it comes, even for a value
// that would have fitted in one byte.
Result<std::uint16_t> read_morph_count(Reader& r) {
    std::uint16_t count = PENNON_TRY(r.read_u8());
    if (count == 0xFF) count = PENNON_TRY(r.read_u16());
    return count;
}

// Shape records until the end record, with the bit reader left on the next byte.
Result<std::vector<types::ShapeRecord>> read_edges(Reader& r, types::ShapeContext context) {
    // Stays empty when the first record read is already the end record.
    std::vector<types::ShapeRecord> records;
    BitReader bits(r.as_slice());
    for (;;) {
        // The context is this function's own copy, so nothing done to it while reading one edge
        // list carries over to the other.
        auto record = PENNON_TRY(r.read_shape_record(bits, context));
        if (!record) break;
        records.push_back(std::move(*record));
    }
    // The bits were read through a separate reader over the remaining bytes. This step hands its
    // position back to r; without it the caller's next read would start at the edges again.
    r.finish_bits(bits);
    return records;
}

}  // namespace

// Fields are read strictly in stream order, since each one's position depends on the sizes of
// those before it. Fill and line styles come as pairs, so index i means the same style at both
// ends; the two edge lists are read separately and may differ in length.
Result<types::DefineMorphShape> Reader::read_define_morph_shape(std::uint8_t version) {
    types::DefineMorphShape morph;
    morph.version = version;
    morph.id = PENNON_TRY(read_u16());
    morph.start.shape_bounds = PENNON_TRY(read_rectangle());
    morph.end.shape_bounds = PENNON_TRY(read_rectangle());
    if (version >= 2) {
        morph.start.edge_bounds = PENNON_TRY(read_rectangle());
        morph.end.edge_bounds = PENNON_TRY(read_rectangle());
        // Only the two low bits are kept; the rest are dropped.
        morph.flags.bits = PENNON_TRY(read_u8()) & 0x03;
    } else {
        // Version 1 stores no edge bounds, so the shape bounds stand in for them and later code
        // finds both filled in either way.
        morph.start.edge_bounds = morph.start.shape_bounds;
        morph.end.edge_bounds = morph.end.shape_bounds;
        morph.flags.bits = types::ShapeFlag::HAS_NON_SCALING_STROKES;
    }
    PENNON_TRY(read_u32());  // offset of the end edges; they follow the start edges anyway

    auto num_fills = PENNON_TRY(read_morph_count(*this));
    morph.start.fill_styles.reserve(num_fills);
    morph.end.fill_styles.reserve(num_fills);
    for (std::uint32_t i = 0; i < num_fills; ++i) {
        auto pair = PENNON_TRY(read_morph_fill_style());
        morph.start.fill_styles.push_back(std::move(pair.start));
        morph.end.fill_styles.push_back(std::move(pair.end));
    }

    auto num_lines = PENNON_TRY(read_morph_count(*this));
    morph.start.line_styles.reserve(num_lines);
    morph.end.line_styles.reserve(num_lines);
    for (std::uint32_t i = 0; i < num_lines; ++i) {
        types::LineStyle start;
        types::LineStyle end;
        start.width = types::Twips{PENNON_TRY(read_u16())};
        end.width = types::Twips{PENNON_TRY(read_u16())};
        if (version < 2) {
            auto start_color = PENNON_TRY(read_rgba());
            auto end_color = PENNON_TRY(read_rgba());
            start = start.with_color(start_color);
            end = end.with_color(end_color);
        } else {
            // The flags are corrected before anything tests them, because they decide which fields
            // are read next: a miter limit, then either a fill or two colours.
            auto flags = correct_line_style_flags(PENNON_TRY(read_u16()));
            // Keeps its default value, with no bytes taken, unless the join is a miter.
            types::Fixed8 miter;
            if (flags.join_style() == types::LineStyleFlag::MITER) miter = PENNON_TRY(read_fixed8());
            // The stream holds one set of flags and one miter limit per style; only widths and
            // fills differ between the two ends.
            start.flags = end.flags = flags;
            start.miter_limit = end.miter_limit = miter;
            if (flags.contains(types::LineStyleFlag::HAS_FILL)) {
                auto pair = PENNON_TRY(read_morph_fill_style());
                start.fill_style = std::move(pair.start);
                end.fill_style = std::move(pair.end);
            } else {
                start.fill_style = types::FillStyle(PENNON_TRY(read_rgba()));
                end.fill_style = types::FillStyle(PENNON_TRY(read_rgba()));
            }
        }
        morph.start.line_styles.push_back(std::move(start));
        morph.end.line_styles.push_back(std::move(end));
    }

    auto widths = PENNON_TRY(read_u8());
    // The high half of the byte is the fill index width and the low half the line index width:
    // 0x21 means 2 bits per fill index and 1 per line index. The reader's own version_ is passed
    // beside the tag's version, and the two can differ.
    types::ShapeContext start_context{version_, version, static_cast<std::uint8_t>(widths >> 4),
                                      static_cast<std::uint8_t>(widths & 0x0F)};
    morph.start.shape = PENNON_TRY(read_edges(*this, start_context));

    // The end edges' own index widths are ignored: they read every index with width 0.
    PENNON_TRY(read_u8());
    types::ShapeContext end_context{version_, version, 0, 0};
    morph.end.shape = PENNON_TRY(read_edges(*this, end_context));
    return morph;
}

// One type byte serves both ends, so a pair always holds two fills of the same kind. Used for the
// fill list and for version 2 lines that carry a fill.
Result<types::MorphFillStylePair> Reader::read_morph_fill_style() {
    auto type = PENNON_TRY(read_u8());
    switch (type) {
        case 0x00: {
            auto start = PENNON_TRY(read_rgba());
            auto end = PENNON_TRY(read_rgba());
            return types::MorphFillStylePair{types::FillStyle(start), types::FillStyle(end)};
        }
        case 0x10:
        case 0x12:
        case 0x13: {
            auto g = PENNON_TRY(read_morph_gradient());
            if (type == 0x10)
                return types::MorphFillStylePair{types::FillStyle(types::LinearGradient{std::move(g.start)}),
                                                 types::FillStyle(types::LinearGradient{std::move(g.end)})};
            if (type == 0x12)
                return types::MorphFillStylePair{types::FillStyle(types::RadialGradient{std::move(g.start)}),
                                                 types::FillStyle(types::RadialGradient{std::move(g.end)})};
            // Only type 0x13 gets this far. Its two focal points come after all the gradient
            // records, start first.
            auto start_focal = PENNON_TRY(read_fixed8());
            auto end_focal = PENNON_TRY(read_fixed8());
            return types::MorphFillStylePair{types::FillStyle(types::FocalGradient{std::move(g.start), start_focal}),
                                             types::FillStyle(types::FocalGradient{std::move(g.end), end_focal})};
        }
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43: {
            types::BitmapFill start;
            start.id = PENNON_TRY(read_u16());
            start.matrix = PENNON_TRY(read_matrix());
            // The low bits switch features off: 0x40 repeats and is smoothed, 0x41 only smoothed,
            // 0x42 only repeats, 0x43 neither.
            start.is_repeating = (type & 0x01) == 0;
            start.is_smoothed = (type & 0x02) == 0;
            // Both ends share the bitmap id and the two settings; only the matrix is read again.
            types::BitmapFill end = start;
            end.matrix = PENNON_TRY(read_matrix());
            return types::MorphFillStylePair{types::FillStyle(start), types::FillStyle(end)};
        }
        // The length of an unknown fill can't be told, so there is no way to skip it and read on.
        default: return std::unexpected(Error::invalid_data("Invalid fill style."));
    }
}

Result<types::MorphGradientPair> Reader::read_morph_gradient() {
    types::MorphGradientPair pair;
    pair.start.matrix = PENNON_TRY(read_matrix());
    pair.end.matrix = PENNON_TRY(read_matrix());
    auto flags = PENNON_TRY(read_u8());
    // One byte packs three fields, shared by both ends. For 0x53 the top two bits give 1
    // (reflect), the next two give 1 (linear RGB) and the low four give 3 records.
    auto spread_bits = flags >> 6;
    auto interp_bits = (flags >> 4) & 0x03;
    // The remaining values, 0 and 3, both become Pad, so no value is refused; interpolation
    // likewise falls back to Rgb for all but 1.
    auto spread = spread_bits == 1   ? types::GradientSpread::Reflect
                  : spread_bits == 2 ? types::GradientSpread::Repeat
                                     : types::GradientSpread::Pad;
    auto interp = interp_bits == 1 ? types::GradientInterpolation::LinearRgb : types::GradientInterpolation::Rgb;
    pair.start.spread = pair.end.spread = spread;
    pair.start.interpolation = pair.end.interpolation = interp;
    // Four bits, so at most 15 records; 0 leaves both lists empty.
    std::uint8_t count = flags & 0x0F;
    pair.start.records.reserve(count);
    pair.end.records.reserve(count);
    // Start and end records alternate in the stream, which keeps the two lists equally long and
    // matched by index.
    for (std::uint8_t i = 0; i < count; ++i) {
        types::GradientRecord start;
        types::GradientRecord end;
        start.ratio = PENNON_TRY(read_u8());
        start.color = PENNON_TRY(read_rgba());
        end.ratio = PENNON_TRY(read_u8());
        end.color = PENNON_TRY(read_rgba());
        pair.start.records.push_back(start);
        pair.end.records.push_back(end);
    }
    return pair;
}

}  // namespace swf::read
