// FILTER records.
#include "base/try.hpp"
#include "swf/read.hpp"
#include "swf/types/filter.hpp"

namespace swf::read {

namespace {

// The drop shadow, bevel and gradient filters end with the same fields.
template <class Filter>
Result<void> read_shadow_fields(Reader& r, Filter& f) {
    // These reads follow the order of the fields in the file. A failed read leaves the filter
    // partly filled, and callers then drop it and pass the error on.
    f.blur_x = PENNON_TRY(r.read_fixed16());
    f.blur_y = PENNON_TRY(r.read_fixed16());
    f.angle = PENNON_TRY(r.read_fixed16());
    f.distance = PENNON_TRY(r.read_fixed16());
    f.strength = PENNON_TRY(r.read_fixed8());
    f.flags.bits = PENNON_TRY(r.read_u8());
    return {};
}

}  // namespace

// The first byte selects the layout of the rest. No length is read with it, so an unknown id can't
// be skipped and ends in an error.
Result<types::Filter> Reader::read_filter() {
    using namespace types;
    auto id = PENNON_TRY(read_u8());
    switch (id) {
        case 0: {
            DropShadowFilter f;
            f.color = PENNON_TRY(read_rgba());
            PENNON_TRY_VOID(read_shadow_fields(*this, f));
            return Filter{Box<DropShadowFilter>(f)};
        }
        case 1: {
            BlurFilter f;
            f.blur_x = PENNON_TRY(read_fixed16());
            f.blur_y = PENNON_TRY(read_fixed16());
            f.flags.bits = PENNON_TRY(read_u8());
            return Filter{Box<BlurFilter>(f)};
        }
        case 2: {
            GlowFilter f;
            f.color = PENNON_TRY(read_rgba());
            f.blur_x = PENNON_TRY(read_fixed16());
            f.blur_y = PENNON_TRY(read_fixed16());
            f.strength = PENNON_TRY(read_fixed8());
            f.flags.bits = PENNON_TRY(read_u8());
            return Filter{Box<GlowFilter>(f)};
        }
        case 3: {
            BevelFilter f;
            // The file holds the highlight colour first.
            f.highlight_color = PENNON_TRY(read_rgba());
            f.shadow_color = PENNON_TRY(read_rgba());
            PENNON_TRY_VOID(read_shadow_fields(*this, f));
            return Filter{Box<BevelFilter>(f)};
        }
        case 4: return Filter{GradientGlowFilter{Box<GradientFilter>(PENNON_TRY(read_gradient_filter()))}};
        case 5: {
            ConvolutionFilter f;
            f.num_matrix_cols = PENNON_TRY(read_u8());
            f.num_matrix_rows = PENNON_TRY(read_u8());
            f.divisor = PENNON_TRY(read_f32());
            f.bias = PENNON_TRY(read_f32());
            // Widening before the multiplication keeps the product exact: at most 255 * 255 =
            // 65025 entries, or 260100 bytes.
            std::size_t n = std::size_t{f.num_matrix_cols} * f.num_matrix_rows;
            // Checked before the reserve, so a short input can't cause a large allocation. A 5 by
            // 5 matrix needs 100 bytes here; the colour and flag byte after it are checked by
            // their own reads.
            if (input_.size() < n * 4) return std::unexpected(Error::eof());
            f.matrix.reserve(n);
            for (std::size_t i = 0; i < n; ++i) f.matrix.push_back(PENNON_TRY(read_f32()));
            f.default_color = PENNON_TRY(read_rgba());
            // Just the two low bits are kept here, while the other filters store their flag byte
            // as read.
            f.flags.bits = PENNON_TRY(read_u8()) & 0x03;
            return Filter{Box<ConvolutionFilter>(std::move(f))};
        }
        case 6: {
            ColorMatrixFilter f;
            for (float& v : f.matrix) v = PENNON_TRY(read_f32());
            return Filter{Box<ColorMatrixFilter>(f)};
        }
        case 7: return Filter{GradientBevelFilter{Box<GradientFilter>(PENNON_TRY(read_gradient_filter()))}};
        default: return std::unexpected(Error::invalid_data("Invalid filter type"));
    }
}

// Serves both gradient filters, whose records are alike; read_filter wraps the result in the type
// that tells them apart.
Result<types::GradientFilter> Reader::read_gradient_filter() {
    types::GradientFilter f;
    auto n = PENNON_TRY(read_u8());
    // An entry takes four colour bytes and one ratio byte, so n = 3 needs 15 bytes. With n = 0 the
    // list stays empty and the shared fields follow at once.
    if (input_.size() < std::size_t{n} * 5) return std::unexpected(Error::eof());
    f.colors.resize(n);
    // The file holds all colours first and then all ratios, so the list is sized beforehand and
    // filled in two passes.
    for (auto& rec : f.colors) rec.color = PENNON_TRY(read_rgba());
    for (auto& rec : f.colors) rec.ratio = PENNON_TRY(read_u8());
    PENNON_TRY_VOID(read_shadow_fields(*this, f));
    return f;
}

}  // namespace swf::read
