#pragma once
// A player whose root is a multi-frame ActionScript 3 movie with two scenes
// and labels, and helpers that make script-placed objects in it.
#include <gtest/gtest.h>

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

// An empty sprite of the root's movie, placed by script.
inline DisplayObject sprite(UpdateContext& ctx, const DisplayObject& root, const char* name = nullptr) {
    auto o = pennon_timeline::new_movie_clip(ctx, root.base().movie);
    if (name) pennon_display::set_name(ctx, o, name);
    o.base_mut().flags |= pennon_display::flag::PLACED_BY_SCRIPT;
    return o;
}

// A filled square shape of side `px` pixels at the origin.
inline DisplayObject square(UpdateContext& ctx, const DisplayObject& root, std::int32_t px) {
    return pennon_display::make_graphic(ctx.mc, root.base().movie,
                                        pennon_display::testing::rect_shape(0, 0, px * 20, px * 20));
}

}  // namespace pennon_core::avm2::flash::display::testing
