#pragma once
// The AVM1 test movie of the debug windows, written with the project's SWF
// builder, AVM1 assembler and SWF writer (SWF 8, zlib): nested named clips, a button and a text
// field on the root, and in the root's variable `inspect` one value of every
// kind the object window shows. Every frame the root's onEnterFrame traces
// the kinds and values of inspect.flag, inspect.count and inspect.label, so
// an edit is seen in the movie's next trace line.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "avm1asm/avm1asm.hpp"
#include "swf/write.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"

namespace pennon_debug_ui::testing {

// The first frame's script. The getter of "failing" and the setter of
// "guarded" throw; "temp" is made and removed, so "lost" names a clip that
// is gone; the style sheet "sheet" is also the text field's.
inline constexpr const char* kAvm1DebugScript = R"(
Push "inspect", 0, "Object"
NewObject
DefineLocal
Push "inspect"
GetVariable
Push "flag", true
SetMember
Push "inspect"
GetVariable
Push "count", 42
SetMember
Push "inspect"
GetVariable
Push "label", "hello"
SetMember
Push "inspect"
GetVariable
Push "nothing", null
SetMember
Push "inspect"
GetVariable
Push "list", 3, 2, 1, 3
InitArray
SetMember
Push "inspect"
GetVariable
Push "child", "x", 1, 1
InitObject
SetMember
Push "inspect"
GetVariable
Push "fn"
DefineFunction () {
 Push 1
 Return
}
SetMember
Push "inspect"
GetVariable
Push "clip", "outer"
GetVariable
SetMember
Push "inspect"
GetVariable
Push "deep", "outer"
GetVariable
Push "inner"
GetMember
SetMember
Push 10, "temp", 2, "_root"
GetVariable
Push "createEmptyMovieClip"
CallMethod
Pop
Push "inspect"
GetVariable
Push "lost", "temp"
GetVariable
SetMember
Push 0, "temp"
GetVariable
Push "removeMovieClip"
CallMethod
Pop
Push null
DefineFunction () {
 Push "getter failed"
 Throw
}
Push "failing", 3, "inspect"
GetVariable
Push "addProperty"
CallMethod
Pop
DefineFunction (v) {
 Push "setter failed"
 Throw
}
DefineFunction () {
 Push "kept"
 Return
}
Push "guarded", 3, "inspect"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "order", "b", 1, "B", 2, "a", 3, 3
InitObject
DefineLocal
Push "sheet", 0, "TextField"
GetVariable
Push "StyleSheet"
NewMethod
DefineLocal
Push ".warn { color: #ff0000; }", 1, "sheet"
GetVariable
Push "parseCSS"
CallMethod
Pop
Push "inspect"
GetVariable
Push "sheet", "sheet"
GetVariable
SetMember
Push "field"
GetVariable
Push "styleSheet", "sheet"
GetVariable
SetMember
Push "_root"
GetVariable
Push "onEnterFrame"
DefineFunction () {
 Push "inspect"
 GetVariable
 Push "flag"
 GetMember
 TypeOf
 Push " "
 Add2
 Push "inspect"
 GetVariable
 Push "flag"
 GetMember
 Add2
 Push ", "
 Add2
 Push "inspect"
 GetVariable
 Push "count"
 GetMember
 TypeOf
 Add2
 Push " "
 Add2
 Push "inspect"
 GetVariable
 Push "count"
 GetMember
 Add2
 Push ", "
 Add2
 Push "inspect"
 GetVariable
 Push "label"
 GetMember
 TypeOf
 Add2
 Push " "
 Add2
 Push "inspect"
 GetVariable
 Push "label"
 GetMember
 Add2
 Push 1, "trace"
 CallFunction
 Pop
}
SetMember
End
)";

inline swfbuild::Place avm1_debug_place(std::uint16_t id, std::uint16_t depth, const char* name, int x_px, int y_px) {
    swfbuild::Place p;
    p.id = id;
    p.depth = depth;
    p.name = name;
    p.matrix = swfbuild::Matrix::translate(x_px * 20, y_px * 20);
    return p;
}

// Characters: 1 a square, 2 the clip "inner" holds, 3 the clip "outer"
// (holding "inner"), 4 the button "btn", 5 the text field "field".
inline std::vector<std::uint8_t> avm1_debug_movie() {
    swfbuild::MovieBuilder m(8);
    m.stage(400, 300).frame_rate(30).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder square(3, 1);
    square.bounds({-200, 200, -200, 200});
    const auto fill = square.fill(swfbuild::Fill::solid({0, 128, 255, 255}));
    square.move_to(-200, -200).fill1(fill).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    m.define_shape(square);
    swfbuild::TagStream inner;
    inner.place(avm1_debug_place(1, 1, "dot", 0, 0)).show_frame().end();
    m.define_sprite(2, inner);
    swfbuild::TagStream outer;
    outer.place(avm1_debug_place(2, 1, "inner", 30, 0)).show_frame().end();
    m.define_sprite(3, outer);
    m.define_button_2(4, {swfbuild::ButtonRecordSpec{0x0F, 1, 1, {}, {}, {}, {}}});
    swfbuild::EditTextSpec text;
    text.id = 5;
    text.bounds = {0, 2000, 0, 400};
    text.height = 240;
    text.color = swfbuild::Rgba{0, 0, 0, 255};
    text.initial_text = "Hello";
    m.raw(37, swfbuild::define_edit_text(text), true);
    m.place(avm1_debug_place(3, 1, "outer", 50, 50));
    m.place(avm1_debug_place(4, 2, "btn", 200, 50));
    m.place(avm1_debug_place(5, 3, "field", 50, 200));
    const auto script = avm1asm::assemble_block(kAvm1DebugScript);
    EXPECT_TRUE(script) << (script ? "" : script.error().to_string());
    if (script) m.do_action(*script);
    m.show_frame();
    m.end();
    // The file as the movie window saves movies: the format library's writer
    // puts the zlib form around the tags.
    const auto body = m.body();
    swf::write::VectorSink file;
    const std::uint32_t length = static_cast<std::uint32_t>(body.size() + 8);
    const std::uint8_t head[8] = {'C',
                                  'W',
                                  'S',
                                  8,
                                  static_cast<std::uint8_t>(length),
                                  static_cast<std::uint8_t>(length >> 8),
                                  static_cast<std::uint8_t>(length >> 16),
                                  static_cast<std::uint8_t>(length >> 24)};
    EXPECT_TRUE(swf::write::write_all(file, head));
    EXPECT_TRUE(swf::write::write_zlib_swf(file, body));
    return file.data;
}

}  // namespace pennon_debug_ui::testing
