#pragma once
// A player whose root is a multi-frame ActionScript 3 movie with two scenes
// and labels, and helpers that make script-placed objects in it.
#include <gtest/gtest.h>

#include "core/display/drawing.hpp"
#include "core/display/shape_object.hpp"
#include "core/display/tests/fixture.hpp"
#include "core/timeline/tests/harness.hpp"

namespace pennon_core::avm2::flash::display::testing {

using pennon_display::DisplayObject;
using pennon_display::Kind;
using pennon_timeline::testing::TimelinePlayer;
using pennon_wstr::WString;

inline WString w(std::string_view s) { return WString::from_utf8(s); }

// Scene "Intro" frames 1-4 with labels "start" (1) and "loop" (3); scene
// "Main" frames 5-10 with labels "main" (5) and "end" (9).
inline swfbuild::MovieBuilder scened_movie(std::uint8_t version) {
    swfbuild::MovieBuilder mb(version);
    mb.file_attributes(0x08);
    mb.scenes({{0, "Intro"}, {4, "Main"}}, {{0, "start"}, {2, "loop"}, {4, "main"}, {8, "end"}});
    for (int i = 0; i < 10; ++i) mb.show_frame();
    return mb;
}

// Objects made by scripts have script objects; with no machine here, the
// object itself stands for its script object (the null script side never
// looks inside it).
inline DisplayObject scripted(UpdateContext& ctx, DisplayObject o) {
    pennon_display::set_avm2_object(ctx, o, o.erase());
    o.base_mut().flags |= pennon_display::flag::PLACED_BY_SCRIPT;
    return o;
}

// An empty sprite of the root's movie.
inline DisplayObject sprite(UpdateContext& ctx, const DisplayObject& root, const char* name = nullptr) {
    auto o = pennon_timeline::new_movie_clip(ctx, root.base().movie);
    if (name) pennon_display::set_name(ctx, o, name);
    return scripted(ctx, o);
}

// A filled square shape of side `px` pixels at the origin.
inline DisplayObject square(UpdateContext& ctx, const DisplayObject& root, std::int32_t px) {
    return scripted(ctx, pennon_display::make_graphic(ctx.mc, root.base().movie,
                                                      pennon_display::testing::rect_shape(0, 0, px * 20, px * 20)));
}

// Draws a filled square of side `px` pixels at the origin into a clip's drawing.
inline void draw_square(const DisplayObject& clip, std::int32_t px) {
    auto* d = pennon_display::as_drawing(clip);
    d->new_fill(swf::types::FillStyle(swf::Color::rgb(255, 0, 0)), std::nullopt);
    const std::int32_t t = px * 20;
    for (auto [x, y] : {std::pair{t, 0}, std::pair{t, t}, std::pair{0, t}, std::pair{0, 0}})
        d->draw_command(pennon_render::DrawCommand::line_to(x, y));
}

}  // namespace pennon_core::avm2::flash::display::testing
