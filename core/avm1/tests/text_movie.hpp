#pragma once
// Movies for the text classes' tests: DejaVu Sans embedded as font 1 (or
// used as a device font by name), text fields placed from DefineEditText,
// static texts, and frame scripts in twin.js's subset.
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/avm1/tests/clip_player.hpp"
#include "swfbuild/font_tags.hpp"
#include "swfbuild/text_tags.hpp"

namespace avm1_text {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::vector<std::uint8_t> dejavu_file() {
    std::ifstream in(kDejaVuSans, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// DefineEditText flag bits.
inline constexpr std::uint16_t kWordWrap = 0x0040, kMultiline = 0x0020, kReadOnly = 0x0008, kUseOutlines = 0x0100,
                               kHtml = 0x0200, kBorder = 0x0800;

struct TextMovie {
    swfbuild::MovieBuilder m;
    swfbuild::FontTagMade font;

    explicit TextMovie(
        std::uint8_t version, bool embed_font = true,
        const std::u32string& chars = U" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,")
        : m(version) {
        m.stage(200, 200).frame_rate(24).background({255, 255, 255, 255});
        if (embed_font) {
            swfbuild::FontTagSpec spec;
            spec.name = "DejaVu Sans";
            spec.chars.assign(chars.begin(), chars.end());
            font = swfbuild::define_font_from_file(1, dejavu_file(), 0, spec);
            m.raw(75, font.body, true);
        }
    }
    // A DefineEditText of `spec` placed at `depth` as `name` at (x, y) pixels.
    TextMovie& field(const swfbuild::EditTextSpec& spec, std::uint16_t depth, const std::string& name, int x = 0,
                     int y = 0) {
        m.raw(37, swfbuild::define_edit_text(spec), true);
        m.place(avm1_clips::place(spec.id, depth, name, x, y));
        return *this;
    }
    TextMovie& script(const std::string& js) {
        m.do_action(avm1_clips::script(js));
        return *this;
    }
    TextMovie& frame() {
        m.show_frame();
        return *this;
    }
    std::vector<std::uint8_t> build() {
        m.end();
        return m.build();
    }
};

// A field of the embedded font at 12 pixels.
inline swfbuild::EditTextSpec embedded_field(std::uint16_t id, int width_px, int height_px, std::uint16_t flags = 0,
                                             std::string variable = "", std::optional<std::string> text = {}) {
    swfbuild::EditTextSpec s;
    s.id = id;
    s.bounds = {0, width_px * 20, 0, height_px * 20};
    s.flags = static_cast<std::uint16_t>(flags | kUseOutlines);
    s.font_id = 1;
    s.height = 240;
    s.color = swfbuild::Rgba{0, 0, 0, 255};
    s.variable_name = std::move(variable);
    s.initial_text = std::move(text);
    return s;
}

// Runs the movie's first `frames` frames and gives what they traced.
inline std::string run_frames(const std::vector<std::uint8_t>& swf, int frames = 1) {
    avm1_clips::ClipPlayer p(swf);
    EXPECT_TRUE(p.ok());
    if (!p.ok()) return "";
    p.step(frames);
    return p.take();
}

}  // namespace avm1_text
