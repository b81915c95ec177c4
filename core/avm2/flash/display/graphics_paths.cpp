/*
 * Turns pixel coordinates into draw commands in twips and appends them to a drawing. Single moves,
 * lines and curves are sent one command at a time, while closed shapes are gathered in a Figure
 * and handed over in one call. The rounded rectangles, circles and ellipses share
 * draw_round_rect_internal and differ just in the box and radii they pass to it. Nothing is kept
 * between calls here; the drawing is the only thing changed.
 */
#include "core/avm2/flash/display/graphics_paths.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/avm2/flash/display/graphics_styles.hpp"
#include "core/display/drawing.hpp"

namespace pennon_avm2_flash {

namespace {

using pennon_render::DrawCommand;

// sin 45°, and tan 22.5° as the horizontal and the vertical offsets compute it.
constexpr double kSin45 = 0.7071067811865476;
// These two are neighbouring doubles, not a duplicate. Merging them could change the last bit of a
// control point, and with it which way a near tie rounds to twips.
constexpr double kTanX = 0.4142135623730951;
constexpr double kTanY = 0.41421356237309503;
// cos 90°: the x offset of the points at the top and the bottom of a corner,
// which is only felt (as NaN) when a radius is infinite.
constexpr double kCos90 = 6.123233995736766e-17;

// The smaller of a radius and a half size; a NaN on one side gives the other.
double limit(double radius, double half) {
    // std::min(NaN, half) would return the NaN, because its comparison is false, so NaN has to be
    // tested first. Two NaNs still give NaN, which pixels_to_twips turns into 0.
    if (std::isnan(radius)) return half;
    if (std::isnan(half)) return radius;
    // With a negative size the half is negative too and beats a positive radius: 10 against -50
    // gives -50.
    return std::min(radius, half);
}

// The centre of one corner's ellipse and its radii, in pixels, after the radii were limited to the
// box.
struct Corner {
    double cx, cy, rx, ry;
};

// Converts and sends each command at once. It holds a reference, so it must not outlive the
// drawing; the functions below use it as a temporary.
struct Pen {
    pennon_display::Drawing& drawing;
    void move(double x, double y) {
        drawing.draw_command(DrawCommand::move_to(pixels_to_twips(x), pixels_to_twips(y)));
    }
    void line(double x, double y) {
        drawing.draw_command(DrawCommand::line_to(pixels_to_twips(x), pixels_to_twips(y)));
    }
    void quad(double cx, double cy, double x, double y) {
        drawing.draw_command(
            DrawCommand::quad_to(pixels_to_twips(cx), pixels_to_twips(cy), pixels_to_twips(x), pixels_to_twips(y)));
    }
};

// The commands of a figure drawn whole (a rectangle, a rounded one, a
// circle), handed to the drawing at once.
struct Figure {
    // The length is exactly what the rounded figure needs, and a rectangle fills five. add() does
    // not check the bound, so a figure with more commands needs a larger array first.
    std::array<DrawCommand, 13> commands;
    // Both the count of commands and the index of the next free one; entries from here on are not
    // part of the figure.
    std::size_t size = 0;
    // Inline: a rounded figure makes thirteen of them, and a call each cost
    // a fifth of drawCircle.
    [[gnu::always_inline]] void add(const DrawCommand& c) { commands[size++] = c; }
    [[gnu::always_inline]] void move(double x, double y) {
        add(DrawCommand::move_to(pixels_to_twips(x), pixels_to_twips(y)));
    }
    [[gnu::always_inline]] void line(double x, double y) {
        add(DrawCommand::line_to(pixels_to_twips(x), pixels_to_twips(y)));
    }
    [[gnu::always_inline]] void quad(double cx, double cy, double x, double y) {
        add(DrawCommand::quad_to(pixels_to_twips(cx), pixels_to_twips(cy), pixels_to_twips(x), pixels_to_twips(y)));
    }
    // Passes a pointer into this object and the count, so the Figure has to live until the call
    // returns.
    void draw(pennon_display::Drawing& drawing) const { drawing.draw_commands({commands.data(), size}); }
};

}  // namespace

void move_to(pennon_display::Drawing& drawing, double x, double y) { Pen{drawing}.move(x, y); }

void line_to(pennon_display::Drawing& drawing, double x, double y) { Pen{drawing}.line(x, y); }

void curve_to(pennon_display::Drawing& drawing, double control_x, double control_y, double anchor_x, double anchor_y) {
    Pen{drawing}.quad(control_x, control_y, anchor_x, anchor_y);
}

// Builds its command directly, as Pen has no cubic; both control points come before the end point.
void cubic_curve_to(pennon_display::Drawing& drawing, double control_a_x, double control_a_y, double control_b_x,
                    double control_b_y, double anchor_x, double anchor_y) {
    drawing.draw_command(DrawCommand::cubic_to(pixels_to_twips(control_a_x), pixels_to_twips(control_a_y),
                                               pixels_to_twips(control_b_x), pixels_to_twips(control_b_y),
                                               pixels_to_twips(anchor_x), pixels_to_twips(anchor_y)));
}

void draw_rect(pennon_display::Drawing& drawing, double x, double y, double width, double height) {
    Figure f;
    double right = x + width, bottom = y + height;
    f.move(x, y);
    f.line(right, y);
    f.line(right, bottom);
    f.line(x, bottom);
    f.line(x, y);
    f.draw(drawing);
}

// Starts in the middle of the bottom right corner and runs along the bottom, up the left side,
// along the top and down the right. Each control point lies where the tangents of its curve's two
// ends meet, tan 22.5° of a radius off the axis. A circle of radius 50 around (100, 100) starts at
// x = 135.355 pixels, 2707 twips; its first control point has x = 120.71, 2414 twips, and y = 3000
// twips.
void draw_round_rect_internal(pennon_display::Drawing& drawing, double x, double y, double width, double height,
                              const CornerRadii& radii) {
    // A radius stops at half the side, so that opposite corners meet and never cross: 80 on a
    // width of 100 becomes 50, and the straight side between them has no length.
    double half_w = width / 2, half_h = height / 2;
    double right = x + width, bottom = y + height;
    // The radii are limited first, since the centre lies one limited radius in from each edge.
    // With x = 10, width = 100 and a radius of 20, the left centres are at 30 and the right ones
    // at 90.
    auto corner = [&](double rx, double ry, bool at_right, bool at_bottom) {
        rx = limit(rx, half_w);
        ry = limit(ry, half_h);
        return Corner{at_right ? right - rx : x + rx, at_bottom ? bottom - ry : y + ry, rx, ry};
    };
    Corner tl = corner(radii.top_left_x, radii.top_left_y, false, false);
    Corner tr = corner(radii.top_right_x, radii.top_right_y, true, false);
    Corner bl = corner(radii.bottom_left_x, radii.bottom_left_y, false, true);
    Corner br = corner(radii.bottom_right_x, radii.bottom_right_y, true, true);

    // A move, eight curves and four lines.
    Figure f;
    f.move(br.cx + kSin45 * br.rx, br.cy + kSin45 * br.ry);
    // A copy of the move after its conversion to twips, so that the last curve can reuse the
    // rounded point without computing it again.
    const DrawCommand start = f.commands[0];
    f.quad(br.cx + kTanX * br.rx, br.cy + br.ry, br.cx + br.rx * kCos90, br.cy + br.ry);
    f.line(bl.cx + bl.rx * kCos90, bl.cy + bl.ry);
    f.quad(bl.cx - kTanX * bl.rx, bl.cy + bl.ry, bl.cx - kSin45 * bl.rx, bl.cy + kSin45 * bl.ry);
    // The product with 0.0 adds nothing for a finite radius, but an infinite one makes it NaN and
    // so 0 twips. Removing it can change that case.
    f.quad(bl.cx - bl.rx, bl.cy + kTanY * bl.ry, bl.cx - bl.rx, bl.cy + bl.ry * 0.0);
    f.line(tl.cx - tl.rx, tl.cy + tl.ry * 0.0);
    f.quad(tl.cx - tl.rx, tl.cy - kTanY * tl.ry, tl.cx - kSin45 * tl.rx, tl.cy - kSin45 * tl.ry);
    f.quad(tl.cx - kTanX * tl.rx, tl.cy - tl.ry, tl.cx - tl.rx * kCos90, tl.cy - tl.ry);
    f.line(tr.cx - tr.rx * kCos90, tr.cy - tr.ry);
    f.quad(tr.cx + kTanX * tr.rx, tr.cy - tr.ry, tr.cx + kSin45 * tr.rx, tr.cy - kSin45 * tr.ry);
    f.quad(tr.cx + tr.rx, tr.cy - kTanY * tr.ry, tr.cx + tr.rx, tr.cy - tr.ry * 0.0);
    f.line(br.cx + br.rx, br.cy + br.ry * 0.0);
    // The path ends exactly where it began, on the rounded start point.
    f.add(DrawCommand::quad_to(pixels_to_twips(br.cx + br.rx), pixels_to_twips(br.cy + kTanY * br.ry), start.p[0].x,
                               start.p[0].y));
    f.draw(drawing);
}

// The ellipse sizes are full diameters, so 20 gives a radius of 10. The height is filled in before
// the halving; if both are NaN, limit() takes half the box and the figure becomes an ellipse.
void draw_round_rect(pennon_display::Drawing& drawing, double x, double y, double width, double height,
                     double ellipse_width, double ellipse_height) {
    if (std::isnan(ellipse_height)) ellipse_height = ellipse_width;
    double rx = ellipse_width / 2, ry = ellipse_height / 2;
    draw_round_rect_internal(drawing, x, y, width, height, {rx, ry, rx, ry, rx, ry, rx, ry});
}

// One radius serves both axes of a corner. The list follows the field order of CornerRadii, with
// bottom left before bottom right, not the order in which the path is drawn.
void draw_round_rect_complex(pennon_display::Drawing& drawing, double x, double y, double width, double height,
                             double top_left, double top_right, double bottom_left, double bottom_right) {
    draw_round_rect_internal(
        drawing, x, y, width, height,
        {top_left, top_left, top_right, top_right, bottom_left, bottom_left, bottom_right, bottom_right});
}

// The radii equal half the box, so the four corner centres fall on (x, y), up to rounding, and the
// straight sides have no length but are still sent.
void draw_circle(pennon_display::Drawing& drawing, double x, double y, double radius) {
    draw_round_rect_internal(drawing, x - radius, y - radius, radius * 2, radius * 2,
                             {radius, radius, radius, radius, radius, radius, radius, radius});
}

// Here x and y are the top left of the box, not the centre as in draw_circle.
void draw_ellipse(pennon_display::Drawing& drawing, double x, double y, double width, double height) {
    double rx = width / 2, ry = height / 2;
    draw_round_rect_internal(drawing, x, y, width, height, {rx, ry, rx, ry, rx, ry, rx, ry});
}

}  // namespace pennon_avm2_flash
