/*
 * Lets a test draw through the real drawing code and compare the outcome as text. frame_of runs
 * render_frame inside the player's update context with a Recorder as the renderer; shapes
 * registered on the way become handles that carry their id, and the submitted command list is kept
 * for listing to spell out. listing trusts those handles to be IdShape, so it takes only lists
 * drawn with a Recorder. The remaining helpers build small movies and fetch children from the
 * display tree.
 */
#pragma once
// A renderer that records the submitted frame with shapes named by their
// character ids, and the frame written out as one line of words.
#include <memory>
#include <string>
#include <variant>

#include "core/display/ops.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/shape_distill.hpp"

namespace render_display_testing {

namespace pr = pennon_render;
namespace rd = pennon_render_display;

class IdShape final : public pr::ShapeHandleImpl {
public:
    explicit IdShape(std::uint16_t id) : id(id) {}
    bool is_missing_bitmaps() const override { return false; }
    bool needs_remaking() const override { return false; }
    bool is_fixed() const override { return false; }
    std::uint16_t id;
};

class Recorder final : public pr::NullRenderer {
public:
    // The viewport is 550 × 400 pixels at scale 1, the same area as frame_of's default view: 11000
    // / 20 = 550 and 8000 / 20 = 400.
    Recorder() : NullRenderer({550, 400, 1.0}) {}
    pr::ShapeHandle register_shape(const pr::DistilledShape& shape, pr::BitmapSource&) override {
        return std::make_shared<IdShape>(shape.id);
    }
    // Keeps only the commands; the background colour and the cache entries are dropped, and a
    // later frame replaces an earlier one.
    void submit_frame(swf::Color, pr::CommandList commands, std::vector<pr::BitmapCacheEntry>) override {
        frame = std::move(commands);
    }
    pr::CommandList frame;
};

// shapeN@(tx,ty); rect@(tx,ty)x(a,d); blendM[...]; alphamask[maskee|mask];
// push, activate, deactivate, pop.
inline std::string listing(const pr::CommandList& list) {
    std::string out;
    for (const auto& c : list.commands()) {
        if (!out.empty()) out += ' ';
        // Positions are printed in twips, so a shape moved by five twips reads shape1@(5,0). The
        // cast to IdShape is unchecked.
        if (const auto* s = std::get_if<pr::cmd::RenderShape>(&c)) {
            const auto& m = s->transform.matrix;
            out += "shape" + std::to_string(static_cast<const IdShape&>(*s->shape).id) + "@(" +
                   std::to_string(m.tx.get()) + "," + std::to_string(m.ty.get()) + ")";
        } else if (const auto* b = std::get_if<pr::cmd::Blend>(&c)) {
            // The nested list is written by the same function, so groups within groups come out as
            // nested brackets.
            out += "blend" + std::to_string(static_cast<int>(b->mode.builtin)) + "[" + listing(*b->commands) + "]";
        } else if (const auto* r = std::get_if<pr::cmd::DrawRect>(&c)) {
            // a and d are cut to whole numbers, 12.9 giving 12, and b and c are not shown, so a
            // turned rectangle cannot be told from its text.
            out += "rect@(" + std::to_string(r->matrix.tx.get()) + "," + std::to_string(r->matrix.ty.get()) + ")x(" +
                   std::to_string(static_cast<int>(r->matrix.a)) + "," + std::to_string(static_cast<int>(r->matrix.d)) +
                   ")";
        } else if (const auto* a = std::get_if<pr::cmd::RenderAlphaMask>(&c)) {
            out += "alphamask[" + listing(*a->maskee) + "|" + listing(*a->mask) + "]";
        } else if (std::holds_alternative<pr::cmd::PushMask>(c)) {
            out += "push";
        } else if (std::holds_alternative<pr::cmd::ActivateMask>(c)) {
            out += "activate";
        } else if (std::holds_alternative<pr::cmd::DeactivateMask>(c)) {
            out += "deactivate";
        } else if (std::holds_alternative<pr::cmd::PopMask>(c)) {
            out += "pop";
        } else {
            // Commands without a word of their own, such as DrawLine, still leave a mark, so an
            // unexpected one changes the text.
            out += "other";
        }
    }
    return out;
}

// A filled square of `side` twips at the origin.
inline swfbuild::ShapeBuilder square(std::uint16_t id, std::int32_t side) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, side, 0, side});
    auto f = s.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    // The line_to steps are relative: a side of 200 visits (200,0), (200,200), (0,200) and ends at
    // the origin, closing the outline.
    s.move_to(0, 0).fill1(f).line_to(side, 0).line_to(0, side).line_to(-side, 0).line_to(0, -side);
    return s;
}

inline swfbuild::Place at(std::uint16_t depth, std::uint16_t id, std::int32_t x, std::int32_t y) {
    swfbuild::Place p;
    p.depth = depth;
    p.id = id;
    p.matrix = swfbuild::Matrix::translate(x, y);
    return p;
}

// The stage's child at a depth.
inline pennon_display::DisplayObject child_at(const pennon_display::DisplayObject& container, std::int32_t depth) {
    auto c = pennon_display::container_of(container)->child_at_depth(depth);
    EXPECT_TRUE(c.has_value()) << "no child at depth " << depth;
    return *c;
}

// One frame of the player's stage with a view of the movie's 550 × 400 pixels.
inline std::string frame_of(pennon_timeline::testing::TimelinePlayer& player,
                            std::optional<swf::Rectangle<swf::Twips>> view_bounds = swf::Rectangle<swf::Twips>{
                                swf::Twips{0}, swf::Twips{11000}, swf::Twips{0}, swf::Twips{8000}}) {
    Recorder renderer;
    rd::FrameInput input;
    // Passing nullopt hands render_frame no view bounds at all.
    input.view_bounds = view_bounds;
    player.run([&](pennon_core::UpdateContext& ctx) {
        rd::render_frame(*pennon_display::stage_of(ctx), renderer, swf::Color{}, input);
    });
    return listing(renderer.frame);
}

}  // namespace render_display_testing
