#pragma once
// How the host and the stage ask a renderer to draw (scale, edges, partial
// redraw) and how it draws shapes (scale drawn at, stroke widths, meshes).
#include <optional>
#include <utility>

namespace pennon_render {

class DrawingPolicy {
public:
    virtual ~DrawingPolicy() = default;

    // The stage's scale.
    virtual void set_stage_scale(double) {}
    // The stage scales with the window.
    virtual void set_auto_scale(bool) {}
    // Fewer multisamples for speed.
    virtual void set_softer_edges(bool) {}
    // Partial redraw on or off.
    virtual void set_partial_redraw(bool) {}
    // The fraction of the viewport size the picture is drawn at, none for all of it.
    virtual std::optional<std::pair<float, float>> drawn_scale() const { return std::nullopt; }
    // Strokes are drawn at their exact widths.
    virtual bool draws_stroke_widths() const { return false; }
    // Registered shapes are tessellated into meshes.
    virtual bool draws_meshes() const { return false; }
    // The player remade its meshes.
    virtual void note_meshes_remade() {}
};

}  // namespace pennon_render
