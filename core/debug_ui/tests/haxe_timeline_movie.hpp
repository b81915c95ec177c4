#pragma once
// A haxe movie given a timeline by our SWF writer: haxe writes one frame
// (its file attributes, background, bytecode and the root's class), and the
// windows' timeline edits want several. The tags haxe wrote go into the
// first of six frames, in two scenes ("Opening" from frame 1, "Ending" from
// frame 4) with the labels "intro" (2) and "middle" (4); a marker moves each
// frame and the three-frame clip "wheel" sits beside it (the movie's script
// stops it).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "swfbuild/swf_builder.hpp"

namespace pennon_debug_ui::testing {

struct HaxeSwfTag {
    std::uint16_t code;
    std::vector<std::uint8_t> body;
};

// The tags of an uncompressed SWF file, without ShowFrame and End; none
// when the file isn't one.
inline std::optional<std::vector<HaxeSwfTag>> haxe_swf_tags(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.size() < 9 || file[0] != 'F' || file[1] != 'W' || file[2] != 'S') return std::nullopt;
    const std::size_t rect_bits = 5 + 4 * std::size_t{static_cast<std::uint8_t>(file[8] >> 3)};
    std::size_t at = 8 + (rect_bits + 7) / 8 + 4;
    std::vector<HaxeSwfTag> tags;
    while (at + 2 <= file.size()) {
        const std::uint16_t head = static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
        at += 2;
        std::size_t length = head & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > file.size()) return std::nullopt;
            length = std::size_t{file[at]} | std::size_t{file[at + 1]} << 8 | std::size_t{file[at + 2]} << 16 |
                     std::size_t{file[at + 3]} << 24;
            at += 4;
        }
        if (length > file.size() - at) return std::nullopt;
        const std::uint16_t code = head >> 6;
        if (code == 0) break;
        if (code != 1)
            tags.push_back({code, std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at),
                                                            file.begin() + static_cast<std::ptrdiff_t>(at + length))});
        at += length;
    }
    return tags;
}

inline swfbuild::Place haxe_timeline_place(std::uint16_t id, std::uint16_t depth, const char* name, int x_px, int y_px,
                                           bool move = false) {
    swfbuild::Place p;
    if (!move) p.id = id;
    p.depth = depth;
    p.move = move;
    if (name) p.name = name;
    p.matrix = swfbuild::Matrix::translate(x_px * 20, y_px * 20);
    return p;
}

// The movie written at `out` from haxe's file at `haxe_swf`; false when that can't be read.
inline bool write_haxe_on_timeline(const std::filesystem::path& haxe_swf, const std::filesystem::path& out) {
    const auto tags = haxe_swf_tags(haxe_swf);
    if (!tags || tags->empty()) return false;
    namespace sb = swfbuild;
    sb::MovieBuilder m(10);
    m.stage(400, 300).frame_rate(30);
    // The file attributes stay first; the scenes come before the bytecode that reads them.
    m.raw(tags->front().code, tags->front().body, true);
    m.scenes({{0, "Opening"}, {3, "Ending"}}, {{1, "intro"}, {3, "middle"}});
    // 30001 a blue 20-pixel square, 30002 the wheel moving it over three frames.
    sb::ShapeBuilder square(3, 30001);
    square.bounds({0, 400, 0, 400});
    const auto fill = square.fill(sb::Fill::solid({0, 64, 255, 255}));
    square.move_to(0, 0).fill1(fill).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    m.define_shape(square);
    sb::TagStream wheel;
    wheel.place(haxe_timeline_place(30001, 1, nullptr, 0, 0)).show_frame();
    wheel.place(haxe_timeline_place(0, 1, nullptr, 20, 0, true)).show_frame();
    wheel.place(haxe_timeline_place(0, 1, nullptr, 40, 0, true)).show_frame().end();
    m.define_sprite(30002, wheel);
    m.place(haxe_timeline_place(30001, 1, "marker", 10, 270));
    m.place(haxe_timeline_place(30002, 2, "wheel", 120, 240));
    // Haxe's own scene tag names its one frame: ours stands instead.
    constexpr std::uint16_t kSceneTag = 86;
    for (std::size_t i = 1; i < tags->size(); ++i)
        if ((*tags)[i].code != kSceneTag) m.raw((*tags)[i].code, (*tags)[i].body, true);
    m.show_frame();
    for (int frame = 2; frame <= 6; ++frame) {
        if (frame == 2) m.frame_label("intro");
        if (frame == 4) m.frame_label("middle");
        m.place(haxe_timeline_place(0, 1, nullptr, 10 + 40 * (frame - 1), 270, true)).show_frame();
    }
    m.end();
    const auto bytes = m.build();
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return true;
}

}  // namespace pennon_debug_ui::testing
