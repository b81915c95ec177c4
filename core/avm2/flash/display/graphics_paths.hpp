#pragma once
// The pen moves, segments and ready-made shapes of Graphics, as commands
// appended to a drawing. Coordinates are pixels; each becomes twips on its
// own (ties to even), sums such as x + width are formed in pixels first.
namespace pennon_display {
class Drawing;
}

namespace pennon_avm2_flash {

void move_to(pennon_display::Drawing& drawing, double x, double y);
void line_to(pennon_display::Drawing& drawing, double x, double y);
void curve_to(pennon_display::Drawing& drawing, double control_x, double control_y, double anchor_x, double anchor_y);
void cubic_curve_to(pennon_display::Drawing& drawing, double control_a_x, double control_a_y, double control_b_x,
                    double control_b_y, double anchor_x, double anchor_y);
void draw_rect(pennon_display::Drawing& drawing, double x, double y, double width, double height);

// The radii of a rounded rectangle's corners, horizontal then vertical.
struct CornerRadii {
    double top_left_x = 0, top_left_y = 0;
    double top_right_x = 0, top_right_y = 0;
    double bottom_left_x = 0, bottom_left_y = 0;
    double bottom_right_x = 0, bottom_right_y = 0;
};
// Always thirteen commands: a move, then per corner two 45° quadratic
// curves joined by straight sides; zero radii give zero-length curves.
void draw_round_rect_internal(pennon_display::Drawing& drawing, double x, double y, double width, double height,
                              const CornerRadii& radii);

// An ellipse height of NaN takes the ellipse width.
void draw_round_rect(pennon_display::Drawing& drawing, double x, double y, double width, double height,
                     double ellipse_width, double ellipse_height);
void draw_round_rect_complex(pennon_display::Drawing& drawing, double x, double y, double width, double height,
                             double top_left, double top_right, double bottom_left, double bottom_right);
void draw_circle(pennon_display::Drawing& drawing, double x, double y, double radius);
void draw_ellipse(pennon_display::Drawing& drawing, double x, double y, double width, double height);

}  // namespace pennon_avm2_flash
