// Position, scale, rotation, size and z. The object keeps only its matrix;
// scale, rotation and skew are its decomposition, kept until the matrix is
// replaced. Writes rebuild the matrix in 16.16 fixed point from sines taken
// between quarter-degree steps.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/display/ops.hpp"
#include "core/display/position.hpp"
#include "swf/value_types.hpp"

namespace pennon_display {
namespace {

// Turns writes of rotation, scale, size and z into object state, and derives rotation and scale
// from the matrix on demand. The rotation and scale setters first call refresh, overwrite one
// part, rebuild the affected axes through quarter_degree_sin and fixed_entry, and on a change call
// mark and invalidate_from_parent. The size setters measure first, then go through both scale
// setters. set_matrix clears SCALE_ROTATION_CACHED, so the next use decomposes anew. Rotation is
// held in degrees, skew in radians and scales in percent.
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;

// Scales come from square roots and so are never negative: a = -0.5 with b = 0 gives scale 50 and
// rotation 180. Skew is the angle of the y axis less that of the x axis; a = 1, b = 0, c = -1, d =
// 1 gives 45 degrees, held as 0.785.
void decompose(DisplayObjectBase& b) {
    double a = b.matrix.a, bb = b.matrix.b, c = b.matrix.c, d = b.matrix.d;
    b.rotation = std::atan2(bb, a) * kDegPerRad;
    b.scale_x = std::sqrt(a * a + bb * bb) * 100.0;
    b.scale_y = std::sqrt(c * c + d * d) * 100.0;
    b.skew = std::atan2(-c, d) - std::atan2(bb, a);
}

void refresh(DisplayObjectBase& b) {
    if (!b.has(flag::SCALE_ROTATION_CACHED)) decompose(b);
}

// Movies of SWF 1 to 4 keep no decomposition: every read derives it again.
void mark(DisplayObjectBase& b) {
    // A version of 0 falls outside the range and does keep its decomposition.
    auto v = b.swf_version();
    if (v >= 1 && v <= 4) return;
    b.flags |= flag::SCALE_ROTATION_CACHED;
}

double quarter_degree_cos(double degrees) { return quarter_degree_sin(90.0 - degrees); }

void rebuild_ab(DisplayObjectBase& b, double theta, double sx) {
    b.matrix.a = fixed_entry(quarter_degree_cos(theta), sx);
    b.matrix.b = fixed_entry(quarter_degree_sin(theta), sx);
}

void rebuild_cd(DisplayObjectBase& b, double phi, double sy) {
    b.matrix.c = -fixed_entry(quarter_degree_sin(phi), sy);
    b.matrix.d = fixed_entry(quarter_degree_cos(phi), sy);
}

double nan_as_zero(double v) { return std::isnan(v) ? 0.0 : v; }

// Twips to a 32-bit integer: rounded half to even, clamped, NaN as 0.
double rounded_px(double twips) {
    if (std::isnan(twips)) return 0.0;
    double r = std::nearbyint(twips);
    if (r > 2147483647.0) r = 2147483647.0;
    if (r < -2147483648.0) r = -2147483648.0;
    return swf::Twips{static_cast<std::int32_t>(r)}.to_pixels();
}

// Subtracts as unsigned so that an overflow wraps instead of being undefined: hi = 2147483647 and
// lo = -1 give -2147483648.
double extent(std::int32_t lo, std::int32_t hi) {
    return static_cast<double>(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo)));
}

struct LocalSize {
    double w = 0;
    double h = 0;
};
LocalSize local_size(const DisplayObject& o) {
    Rect r = bounds_with_transform(o, pennon_render::Matrix::identity(), BoundsMode::Measure);
    if (!is_valid(r)) return {};
    return {extent(r.x_min.get(), r.x_max.get()), extent(r.y_min.get(), r.y_max.get())};
}

struct RotatedSize {
    double rw = 0;
    double rh = 0;
};
// Size in pixels of the box around the unscaled local bounds once turned. Rounding to whole twips
// also drops trigonometric residue: at 90 degrees the cosine is about 6e-17, and 2000 x 1000 twips
// still come out as exactly 1000 x 2000.
RotatedSize rotated_size(const DisplayObject& o) {
    auto [lw, lh] = local_size(o);
    double theta = rotation(o) * kRadPerDeg;
    double c = std::abs(std::cos(theta)), s = std::abs(std::sin(theta));
    return {rounded_px(c * lw + s * lh), rounded_px(s * lw + c * lh)};
}

double video_cap(const DisplayObject& o, double measured, bool horizontal) {
    if (o.kind() != Kind::Video) return measured;
    const auto& leaf = *o.as<LeafRecord>();
    double cap = 32768.0 * (horizontal ? leaf.width_px : leaf.height_px);
    if (std::isnan(measured)) return measured;
    return std::min(measured, cap);
}

// Sines of whole quarter degrees from 0 to 90.25, taken once: the setters
// interpolate between two of them on every rotation write.
const std::array<double, 362>& quarter_sines() {
    static const std::array<double, 362> table = [] {
        std::array<double, 362> t{};
        for (std::size_t u = 0; u < t.size(); ++u) t[u] = std::sin(static_cast<double>(u) * 0.25 * kRadPerDeg);
        return t;
    }();
    return table;
}

}  // namespace

double quarter_degree_sin(double degrees) {
    if (!std::isfinite(degrees)) return std::numeric_limits<double>::quiet_NaN();
    // fmod is exact, so angles already in range skip it.
    double r = degrees > -360.0 && degrees < 360.0 ? degrees : std::fmod(degrees, 360.0);
    // A tiny negative angle such as -1e-300 rounds up to exactly 360 here. The two folds below
    // then take it to 180 and to 0, so the index stays within the table.
    if (r < 0) r += 360.0;
    bool negate = false;
    if (r >= 180.0) {
        r -= 180.0;
        negate = true;
    }
    if (r > 90.0) r = 180.0 - r;
    double t = 4.0 * r;
    // t is in [0, 360]: a cut is its floor.
    double u = static_cast<double>(static_cast<int>(t));
    const auto& sines = quarter_sines();
    const auto k = static_cast<std::size_t>(u);
    double s0 = sines[k];
    double s1 = sines[k + 1];
    // The difference is scaled by the fraction and by a further 0.25, so v moves less than a
    // quarter of the way to the next sine. The rotation tests depend on this: 0.125 degrees must
    // give 36/65536.
    double v = s0 + (t - u) * (s1 - s0) * 0.25;
    return negate ? -v : v;
}

namespace {

// std::round (halves away from zero) of a value below 2^52 in size: the cut
// and the exact fraction left.
std::int64_t round_small(double x) {
    auto i = static_cast<std::int64_t>(x);
    const double f = x - static_cast<double>(i);
    if (f >= 0.5) ++i;
    else if (f <= -0.5) --i;
    return i;
}

}  // namespace

// Multiplies a sine by a percentage in 16.16. For 0.70710678 at 100 percent, p is 46341 and s is
// 65536, so the shifted product is 46341 again. NaN in v counts as 0, but a NaN scale fails the
// range test and becomes -2147483648, which is why the scale setters replace NaN before calling.
float fixed_entry(double v, double scale_percent) {
    const double pv = v * 65536.0;
    std::int64_t p = std::isnan(v)            ? 0
                     : std::fabs(pv) < 0x1p52 ? round_small(pv)
                                              : static_cast<std::int64_t>(std::round(pv));
    double q = scale_percent / 100.0 * 65536.0;
    // The cast cuts toward zero as trunc does.
    std::int64_t s = (q > -2147483649.0 && q < 2147483648.0) ? static_cast<std::int64_t>(q) : std::int64_t{-2147483648};
    // 64-bit wrapping product, arithmetic shift, low 32 bits.
    auto prod = static_cast<std::uint64_t>(p) * static_cast<std::uint64_t>(s) + 32768u;
    std::int64_t shifted = static_cast<std::int64_t>(prod) >> 16;
    auto e = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(shifted)));
    return static_cast<float>(e) * (1.0f / 65536.0f);
}

swf::Twips x(const DisplayObject& o) { return o.base().matrix.tx; }
swf::Twips y(const DisplayObject& o) { return o.base().matrix.ty; }

void set_x(const DisplayObject& o, swf::Twips v) { store_position(o, v, true); }

void set_y(const DisplayObject& o, swf::Twips v) { store_position(o, v, false); }

// Reading can write to the object: a stale decomposition is computed and then marked as kept. mark
// must follow refresh, since setting the flag first would make refresh skip the work and return
// old fields.
double rotation(const DisplayObject& o) {
    auto& b = o.base_mut();
    refresh(b);
    mark(b);
    return b.rotation;
}

double scale_x(const DisplayObject& o) {
    auto& b = o.base_mut();
    refresh(b);
    mark(b);
    return b.scale_x;
}

double scale_y(const DisplayObject& o) {
    auto& b = o.base_mut();
    refresh(b);
    mark(b);
    return b.scale_y;
}

void set_rotation(const DisplayObject& o, double degrees) {
    auto& b = o.base_mut();
    b.flags |= flag::TRANSFORMED_BY_SCRIPT;
    refresh(b);
    double old = b.rotation;
    b.rotation = degrees;
    // A NaN angle is stored and read back but leaves the matrix as it was. As NaN equals nothing,
    // it still counts as a change below.
    if (!std::isnan(degrees)) {
        rebuild_ab(b, degrees, b.scale_x);
        const double phi = degrees + b.skew * kDegPerRad;
        if (phi != degrees) {
            rebuild_cd(b, phi, b.scale_y);
        } else if (b.scale_y == b.scale_x) {
            // Unskewed and evenly scaled: c and d are b and a again (a zero's
            // sign does not reach the fixed-point entries).
            b.matrix.c = -b.matrix.b;
            b.matrix.d = b.matrix.a;
        } else {
            b.matrix.c = -fixed_entry(quarter_degree_sin(degrees), b.scale_y);
            b.matrix.d = fixed_entry(quarter_degree_cos(degrees), b.scale_y);
        }
    }
    // The comparison comes after the rebuild, so writing the same angle still renews the entries
    // and the script flag; only marking and invalidation are skipped.
    if (degrees == old) return;
    mark(b);
    invalidate_from_parent(o);
}

void set_scale_x(const DisplayObject& o, double percent) {
    auto& b = o.base_mut();
    // Taken before refresh, so the comparison below is with the field as last stored, not with a
    // value just decomposed from the matrix. set_rotation reads its old value after refresh
    // instead.
    double remembered = b.scale_x;
    b.flags |= flag::TRANSFORMED_BY_SCRIPT;
    refresh(b);
    b.scale_x = percent;
    // The field keeps a NaN percent while the matrix gets 0, so a and b become 0. A NaN left by
    // set_rotation counts as angle 0.
    rebuild_ab(b, nan_as_zero(b.rotation), nan_as_zero(percent));
    if (percent == remembered) return;
    mark(b);
    invalidate_from_parent(o);
}

void set_scale_y(const DisplayObject& o, double percent) {
    auto& b = o.base_mut();
    double remembered = b.scale_y;
    b.flags |= flag::TRANSFORMED_BY_SCRIPT;
    refresh(b);
    b.scale_y = percent;
    // The y axis is turned by rotation plus skew, converted from radians, so a skewed object keeps
    // its slant when only its height scale changes.
    rebuild_cd(b, nan_as_zero(b.rotation) + b.skew * kDegPerRad, nan_as_zero(percent));
    if (percent == remembered) return;
    mark(b);
    invalidate_from_parent(o);
}

double width(const DisplayObject& o) {
    Rect r = bounds_with_transform(o, o.base().matrix, BoundsMode::Measure);
    double w = is_valid(r) ? extent(r.x_min.get(), r.x_max.get()) / swf::Twips::kTwipsPerPixel : 0.0;
    return video_cap(o, w, true);
}

double height(const DisplayObject& o) {
    Rect r = bounds_with_transform(o, o.base().matrix, BoundsMode::Measure);
    double h = is_valid(r) ? extent(r.y_min.get(), r.y_max.get()) / swf::Twips::kTwipsPerPixel : 0.0;
    return video_cap(o, h, false);
}

void set_width(const DisplayObject& o, double pixels) {
    auto [rw, rh] = rotated_size(o);
    // Both the turned size and the current height must be read before the first setter runs,
    // because on a turned object scale_x changes the height too. The second setter then restores
    // hc from the unscaled size; a zero extent gives scale 0 instead of a division by zero.
    double hc = height(o);
    set_scale_x(o, rw == 0 ? 0.0 : pixels / rw * 100.0);
    set_scale_y(o, rh == 0 ? 0.0 : hc / rh * 100.0);
}

void set_height(const DisplayObject& o, double pixels) {
    auto [rw, rh] = rotated_size(o);
    double wc = width(o);
    set_scale_x(o, rw == 0 ? 0.0 : wc / rw * 100.0);
    set_scale_y(o, rh == 0 ? 0.0 : pixels / rh * 100.0);
}

void set_z(const DisplayObject& o, double z) {
    auto& b = o.base_mut();
    b.flags |= flag::TRANSFORMED_BY_SCRIPT;
    double old = 0.0;
    if (b.rare) {
        old = b.rare->z;
        b.rare->z = z;
    } else {
        std::uint64_t bits;
        std::memcpy(&bits, &z, sizeof bits);
        if (bits != 0) b.rare_mut().z = z;
    }
    // -0.0 equals the default 0.0, so it can create the rare fields without invalidating anything.
    // NaN equals nothing and invalidates on every write.
    if (z == old) return;
    invalidate_from_parent(o);
}

void set_matrix(const DisplayObject& o, const pennon_render::Matrix& m) {
    auto& b = o.base_mut();
    b.matrix = m;
    // Without this, the getters would return the previous matrix's rotation and scale, and the
    // next setter would rebuild entries from them.
    b.flags &= ~flag::SCALE_ROTATION_CACHED;
    if (o.kind() == Kind::EditText) invalidate_cached_bitmap(o);
}

}  // namespace pennon_display
