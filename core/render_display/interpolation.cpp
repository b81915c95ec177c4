// Jump rules and interpolations of Smooth Motion.
#include "core/render_display/interpolation.hpp"

#include <algorithm>
#include <cmath>

#include "core/display/interpolation_capture.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"

namespace pennon_render_display::interpolation {

using pennon_display::DisplayObject;
using pennon_display::DisplayObjectBase;
using pennon_display::InterpolationSource;
using pennon_display::wrapped_angle;
using pennon_render::Matrix;
namespace flag = pennon_display::flag;

namespace {

// Halves round away from zero (-2.5 becomes -3), and the clamp keeps the cast defined for values
// outside int32.
std::int32_t round_away_saturating(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

bool same_six(const Matrix& a, const Matrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// Takes the larger turn of the two axes, so a skew that moves only one of them still counts. A
// mirrored axis counts as half a turn.
float axis_turn(const Matrix& from, const Matrix& to) {
    const float x = std::fabs(wrapped_angle(std::atan2(to.b, to.a), std::atan2(from.b, from.a)));
    const float y = std::fabs(wrapped_angle(std::atan2(to.d, to.c), std::atan2(from.d, from.c)));
    return std::max(x, y);
}

// Blends each entry on its own, which shrinks the picture during a turn. The translations go
// through double because a float can't hold large twip values exactly.
Matrix linear(const Matrix& s, const Matrix& m, float t) {
    Matrix r;
    r.a = s.a + t * (m.a - s.a);
    r.b = s.b + t * (m.b - s.b);
    r.c = s.c + t * (m.c - s.c);
    r.d = s.d + t * (m.d - s.d);
    r.tx = swf::Twips{round_away_saturating(s.tx.get() + double(t) * (double(m.tx.get()) - s.tx.get()))};
    r.ty = swf::Twips{round_away_saturating(s.ty.get() + double(t) * (double(m.ty.get()) - s.ty.get()))};
    return r;
}

bool is_container(pennon_display::Kind k) {
    using pennon_display::Kind;
    return k == Kind::Stage || k == Kind::Avm1Button || k == Kind::MovieClip || k == Kind::LoaderDisplay;
}

}  // namespace

// The centre of the content bounds in the object's own coordinates, summed in 64 bits so that two
// large sides don't overflow. Invalid bounds give (0, 0). The answer is kept in the interpolation
// source when there is one and is not measured again while it stands.
std::pair<std::int32_t, std::int32_t> object_pivot(const DisplayObject& o) {
    auto* src = o.base_mut().interpolation_source.get();
    if (src && src->pivot) return *src->pivot;
    const auto r = pennon_display::bounds_with_transform(o, Matrix{}, pennon_display::BoundsMode::Content);
    std::pair<std::int32_t, std::int32_t> p{0, 0};
    if (pennon_display::is_valid(r))
        p = {static_cast<std::int32_t>((std::int64_t{r.x_min.get()} + r.x_max.get()) / 2),
             static_cast<std::int32_t>((std::int64_t{r.y_min.get()} + r.y_max.get()) / 2)};
    if (src) src->pivot = p;
    return p;
}

bool timeline_placed(const DisplayObjectBase& b) {
    return b.has(flag::INSTANTIATED_BY_TIMELINE) && !b.has(flag::TRANSFORMED_BY_SCRIPT);
}

// A captured matrix is relative to the parent of that time, so it is of use only while the object
// still has the same parent. The stored pointer is compared and not followed.
bool source_usable(const DisplayObjectBase& b) {
    const auto* src = b.interpolation_source.get();
    if (!src || !src->captured) return false;
    const void* parent = b.parent ? static_cast<const void*>(b.parent->gc().get()) : nullptr;
    return src->has_parent == (parent != nullptr) && src->parent == parent;
}

// An object without a capture counts as on screen, but one captured under another parent does not.
bool on_screen_at_capture(const DisplayObjectBase& b) {
    const auto* src = b.interpolation_source.get();
    if (!src || !src->captured) return true;
    return src->shown && source_usable(b);
}

// Decides whether the step from the captured matrix to m is too large or too abrupt to be shown as
// motion. Timeline objects are held to fixed limits, others to limits that grow with the turn and
// velocity kept in the capture.
bool jumps_to(const InterpolationSource& s, const Matrix& m, bool placed) {
    if (!s.shown) return true;
    // True when the determinant is negative, that is when the picture is mirrored. Blending across
    // a change of sign would squash it flat on the way.
    const bool flipped_before = s.matrix.b * s.matrix.c > s.matrix.a * s.matrix.d;
    const bool flipped_now = m.b * m.c > m.a * m.d;
    if (flipped_before != flipped_now) return true;
    const float mx = static_cast<float>(m.tx.get()) - static_cast<float>(s.matrix.tx.get());
    const float my = static_cast<float>(m.ty.get()) - static_cast<float>(s.matrix.ty.get());
    const float moved = std::hypot(mx, my);
    if (placed) {
        // A timeline object jumps when an axis turns more than 90 degrees or it moves more than
        // 2000 twips (100 pixels).
        if (axis_turn(s.matrix, m) > 1.5707964f) return true;
        return moved > 2000;
    }
    const float r = wrapped_angle(std::atan2(m.b, m.a), std::atan2(s.matrix.b, s.matrix.a));
    const float h = s.rotation.value_or(0.0f);
    const float ar = std::fabs(r);
    // Beyond 120 degrees a turn is a jump. From 1 degree up it is one when it goes against the
    // captured rotation by more than 10 degrees, or is over four times that rotation, taken as at
    // least 2.5 degrees: after 5 degrees, a turn of 21 jumps.
    if (ar > 2.0943952f) return true;
    if (ar > 0.017453292f) {
        if (r * h < 0 && ar > 0.17453294f) return true;
        if (ar > 4 * std::max(std::fabs(h), 0.043633234f)) return true;
    }
    if (s.velocity && s.jumped) {
        const auto& v = *s.velocity;
        const auto& pv = s.previous_velocity;
        // A negative dot product means the object now moves against its captured velocity. That is
        // a jump only for a move above 320 twips that also differs from the previous velocity by
        // more than that velocity's length, or 80 if larger.
        if (moved > 320 && mx * v.first + my * v.second < 0 &&
            std::hypot(mx - pv.first, my - pv.second) > std::max(std::hypot(pv.first, pv.second), 80.0f))
            return true;
    }
    // The allowed distance is four times the captured speed but at least 320 twips: a velocity of
    // (100, 0) allows 400.
    const float limit = s.velocity ? 4 * std::max(std::hypot(s.velocity->first, s.velocity->second), 80.0f) : 320.0f;
    return moved > limit && moved > 20;
}

// Answers whether a child placed by the timeline jumps inside this container. The result is kept
// in the container's source, where 2 stands for not yet worked out; a container without a source
// is searched on each call.
bool timeline_jumps(const DisplayObject& c) {
    auto* own = c.base_mut().interpolation_source.get();
    if (own && own->timeline_jumps != 2) return own->timeline_jumps == 1;
    bool jumps = false;
    if (is_container(c.kind())) {
        if (const auto* children = pennon_display::container_of(c)) {
            const void* self = static_cast<const void*>(c.gc().get());
            for (const auto& child : children->render_list_ref()) {
                const auto& b = child.base();
                if (!b.has(flag::VISIBLE) || !timeline_placed(b)) continue;
                const auto* src = b.interpolation_source.get();
                if (src && src->captured && src->has_parent && src->parent == self) {
                    // Tested before jumps_to, which answers true for a child that was not shown at
                    // capture; such a child with an unchanged matrix must not count.
                    if (same_six(src->matrix, b.matrix)) continue;
                    if (jumps_to(*src, b.matrix, true)) {
                        jumps = true;
                        break;
                    }
                } else if (child.kind() == pennon_display::Kind::MovieClip && own && own->child_clip_removed) {
                    jumps = true;
                    break;
                }
            }
        }
    }
    // Relaxed order is enough for a plain counter. Answers taken from the stored value return
    // earlier and are not counted again.
    if (jumps) SNAPPED_PARENTS.fetch_add(1, std::memory_order_relaxed);
    if (own) own->timeline_jumps = jumps ? 1 : 0;
    return jumps;
}

// Blends linearly, then scales the result back to the size expected at t. Halfway from no turn to
// 90 degrees the blend has a determinant of 0.5 and so a size of 0.707; the expected size is 1, so
// the entries are multiplied by k = 1.414.
Matrix lerp_matrix_keeping_size(const Matrix& s, const Matrix& m, std::int32_t px, std::int32_t py, float t) {
    if (t <= 0) return s;
    if (t >= 1) return m;
    Matrix l = linear(s, m, t);
    const float s0 = std::sqrt(std::fabs(s.a * s.d - s.b * s.c));
    const float s1 = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    const float target = s0 + t * (s1 - s0);
    const float g = std::sqrt(std::fabs(l.a * l.d - l.b * l.c));
    // Leaves the blend alone when it would have to grow to twice its size or more. This also keeps
    // g = 0, as halfway through a 180 degree turn, out of the division.
    if (0.5f * target >= g) return l;
    const float k = target / g;
    const double ux = double(l.a) * px + double(l.c) * py, uy = double(l.b) * px + double(l.d) * py;
    Matrix r = l;
    r.a *= k, r.b *= k, r.c *= k, r.d *= k;
    // Scaling by k would move the pivot; adding (1 - k) times its turned offset keeps it where the
    // linear blend put it.
    r.tx = swf::Twips{round_away_saturating(l.tx.get() + std::round((1 - k) * ux))};
    r.ty = swf::Twips{round_away_saturating(l.ty.get() + std::round((1 - k) * uy))};
    return r;
}

swf::ColorTransform interpolate_color_transform(const swf::ColorTransform& s, const swf::ColorTransform& c, float t) {
    if (t <= 0 || s == c) return s;
    if (t >= 1) return c;
    auto offset = [t](std::int16_t a, std::int16_t b) {
        const float v = std::round(float(a) + t * (float(b) - float(a)));
        return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    };
    auto mult = [t](swf::Fixed8 a, swf::Fixed8 b) {
        const float fa = a.get() / 256.0f, fb = b.get() / 256.0f;
        // Multipliers are cut toward zero while offsets are rounded: from 256 to 0 at t = 0.3
        // gives 179.2, kept as 179.
        const float v = std::trunc((fa + t * (fb - fa)) * 256.0f);
        return swf::Fixed8{static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f))};
    };
    swf::ColorTransform r;
    r.r_multiply = mult(s.r_multiply, c.r_multiply);
    r.g_multiply = mult(s.g_multiply, c.g_multiply);
    r.b_multiply = mult(s.b_multiply, c.b_multiply);
    r.a_multiply = mult(s.a_multiply, c.a_multiply);
    r.r_add = offset(s.r_add, c.r_add);
    r.g_add = offset(s.g_add, c.g_add);
    r.b_add = offset(s.b_add, c.b_add);
    r.a_add = offset(s.a_add, c.a_add);
    return r;
}

Matrix interpolate_matrix_about(const Matrix& s, const Matrix& m, bool placed, std::int32_t px, std::int32_t py,
                                float t) {
    if (placed) {
        // Up to 45 degrees the shrinking is small and the plain blend is used.
        if (axis_turn(s, m) <= 0.7853982f) {
            if (t <= 0) return s;
            if (t >= 1) return m;
            return linear(s, m, t);
        }
        return lerp_matrix_keeping_size(s, m, px, py, t);
    }
    swf::Point<std::int32_t> pivot{0, 0};
    // With the same four linear entries the step is a pure move, which needs no pivot.
    if (!(s.a == m.a && s.b == m.b && s.c == m.c && s.d == m.d)) pivot = s.steadier_pivot(m, px, py);
    return s.interpolate_about(m, pivot.x, pivot.y, t);
}

// The test for needing a pivot must match the branches of interpolate_matrix_about, 45 degree
// limit included; otherwise a turn would be made about (0, 0) instead of the object's centre.
Matrix interpolate_matrix(const DisplayObject& o, const Matrix& s, const Matrix& m, float t) {
    const bool placed = timeline_placed(o.base());
    const bool turned = !(s.a == m.a && s.b == m.b && s.c == m.c && s.d == m.d);
    // The pivot is worked out only when a turn needs it.
    const auto [px, py] = (placed ? axis_turn(s, m) > 0.7853982f : turned)
                              ? object_pivot(o)
                              : std::pair<std::int32_t, std::int32_t>{0, 0};
    return interpolate_matrix_about(s, m, placed, px, py, t);
}

}  // namespace pennon_render_display::interpolation
