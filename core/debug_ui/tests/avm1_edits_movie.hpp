#pragma once
// The AVM1 movie the debug windows' edits are checked on, written with the
// project's SWF builder and AVM1 assembler (SWF 8): nested named clips
// (outer holding inner), a button, three text fields (a bordered one, a
// multiline HTML one with more lines than it shows, an input field whose
// line runs past its edge, taking a background when it gains the focus),
// the stopped three-frame clip "wheel", and six
// root frames in two scenes ("Opening" from frame 1, "Ending" from frame 4)
// with the labels "intro" (2) and "middle" (4), a marker moving each frame.
// A scripted copy runs `root_script` in the root's first frame and
// `wheel_script` in the wheel's, after its stop.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "avm1asm/avm1asm.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"

namespace pennon_debug_ui::testing {

inline swfbuild::Place avm1_edits_place(std::uint16_t id, std::uint16_t depth, const char* name, int x_px, int y_px) {
    swfbuild::Place p;
    p.id = id;
    p.depth = depth;
    if (name) p.name = name;
    p.matrix = swfbuild::Matrix::translate(x_px * 20, y_px * 20);
    return p;
}

inline swfbuild::Place avm1_edits_move(std::uint16_t depth, int x_px, int y_px) {
    swfbuild::Place p;
    p.depth = depth;
    p.move = true;
    p.matrix = swfbuild::Matrix::translate(x_px * 20, y_px * 20);
    return p;
}

inline void avm1_edits_square(swfbuild::TagStream& tags, std::uint16_t id, int size_px, swfbuild::Rgba color) {
    const int s = size_px * 20;
    swfbuild::ShapeBuilder square(3, id);
    square.bounds({0, s, 0, s});
    const auto fill = square.fill(swfbuild::Fill::solid(color));
    square.move_to(0, 0).fill1(fill).line_to(s, 0).line_to(0, s).line_to(-s, 0).line_to(0, -s);
    tags.define_shape(square);
}

inline std::vector<std::uint8_t> avm1_edits_actions(const std::string& source) {
    const auto block = avm1asm::assemble_block(source + "\nEnd\n");
    EXPECT_TRUE(block) << (block ? "" : block.error().to_string()) << "\n" << source;
    return block ? *block : std::vector<std::uint8_t>{0};
}

inline std::vector<std::uint8_t> avm1_edits_movie(const std::string& root_script = "",
                                                  const std::string& wheel_script = "") {
    namespace sb = swfbuild;
    sb::MovieBuilder m(8);
    m.stage(400, 300).frame_rate(30).background({255, 255, 255, 255});
    m.scenes({{0, "Opening"}, {3, "Ending"}}, {{1, "intro"}, {3, "middle"}});
    // 1 a red 40-pixel square, 2 a blue 20-pixel one.
    avm1_edits_square(m, 1, 40, {220, 0, 0, 255});
    avm1_edits_square(m, 2, 20, {0, 64, 255, 255});
    sb::TagStream inner;
    inner.place(avm1_edits_place(1, 1, "dot", 0, 0)).show_frame().end();
    m.define_sprite(3, inner);
    sb::TagStream outer;
    outer.place(avm1_edits_place(2, 1, nullptr, 0, 0)).place(avm1_edits_place(3, 2, "inner", 30, 10));
    outer.show_frame().end();
    m.define_sprite(4, outer);
    m.define_button_2(5, {sb::ButtonRecordSpec{0x0F, 2, 1, {}, {}, {}, {}}});
    sb::TagStream wheel;
    wheel.place(avm1_edits_place(2, 1, nullptr, 0, 0));
    const auto wheel_actions = avm1_edits_actions("Stop\n" + wheel_script);
    wheel.do_action(wheel_actions).show_frame();
    wheel.place(avm1_edits_move(1, 20, 0)).show_frame();
    wheel.place(avm1_edits_move(1, 40, 0)).show_frame().end();
    m.define_sprite(6, wheel);
    const auto text_field = [&](std::uint16_t id, std::uint16_t flags, sb::Rect bounds, const char* text) {
        sb::EditTextSpec spec;
        spec.id = id;
        spec.flags = flags;
        spec.bounds = bounds;
        spec.height = 240;
        spec.color = sb::Rgba{0, 0, 0, 255};
        spec.initial_text = text;
        m.raw(37, sb::define_edit_text(spec), true);
    };
    constexpr std::uint16_t kBorder = 0x0800, kHtml = 0x0200, kMultiline = 0x0020;
    text_field(7, kBorder, {0, 2000, 0, 400}, "Hello");
    text_field(8, kBorder | kHtml | kMultiline, {0, 2400, 0, 800},
               "<p>one</p><p><b>two</b></p><p>three</p><p>four</p><p>five</p>");
    text_field(9, kBorder, {0, 1600, 0, 400}, "a line that runs well past the right edge");
    m.place(avm1_edits_place(4, 1, "outer", 20, 20));
    m.place(avm1_edits_place(5, 2, "btn", 200, 20));
    m.place(avm1_edits_place(7, 3, "field", 20, 120));
    m.place(avm1_edits_place(8, 4, "notes", 200, 120));
    m.place(avm1_edits_place(9, 5, "entry", 20, 180));
    m.place(avm1_edits_place(6, 6, "wheel", 200, 200));
    m.place(avm1_edits_place(2, 20, "marker", 10, 270));
    // Focus shows: the input field takes a background when it gains it.
    const auto root_actions = avm1_edits_actions(R"(Push "entry"
GetVariable
Push "onSetFocus"
DefineFunction () {
 Push "this"
 GetVariable
 Push "background", true
 SetMember
 Push "this"
 GetVariable
 Push "backgroundColor", 16763904
 SetMember
}
SetMember
)" + root_script);
    m.do_action(root_actions).show_frame();
    for (int frame = 2; frame <= 6; ++frame) {
        if (frame == 2) m.frame_label("intro");
        if (frame == 4) m.frame_label("middle");
        m.place(avm1_edits_move(20, 10 + 40 * (frame - 1), 270)).show_frame();
    }
    m.end();
    return m.build();
}

}  // namespace pennon_debug_ui::testing
