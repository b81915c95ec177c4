#pragma once
// Movies built with shapes, sprites and buttons around frame scripts written
// in twin.js's JavaScript subset, run in a headless player in this process:
// their trace lines, frames as pixels and synthetic input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_clips {

// The action bytes of a block written in the assembler's text.
inline std::vector<std::uint8_t> assembled(const std::string& text) {
    auto block = avm1asm::assemble_block(text + "\nEnd\n");
    EXPECT_TRUE(block) << (block ? "" : block.error().to_string()) << "\n" << text;
    return block ? *block : std::vector<std::uint8_t>{0};
}

// The action bytes of a script in the JavaScript subset.
inline std::vector<std::uint8_t> script(const std::string& js) { return assembled(avm1_twin::compile(js)); }

// A square of `half` pixels each way around the origin, in one colour.
inline void define_square(swfbuild::TagStream& s, std::uint16_t id, int half_px, swfbuild::Rgba colour) {
    swfbuild::ShapeBuilder shape(3, id);
    const int h = half_px * 20;
    shape.bounds({-h, h, -h, h});
    const auto fill = shape.fill(swfbuild::Fill::solid(colour));
    shape.move_to(-h, -h).fill1(fill).line_to(2 * h, 0).line_to(0, 2 * h).line_to(-2 * h, 0).line_to(0, -2 * h);
    s.define_shape(shape);
}

// A sprite holding one placed character.
inline void define_sprite_of(swfbuild::TagStream& s, std::uint16_t id, std::uint16_t child) {
    swfbuild::TagStream sprite;
    swfbuild::Place p;
    p.depth = 1;
    p.id = child;
    sprite.place(p).show_frame().end();
    s.define_sprite(id, sprite);
}

inline swfbuild::Place place(std::uint16_t id, std::uint16_t depth, const std::string& name, int x_px, int y_px) {
    swfbuild::Place p;
    p.depth = depth;
    p.id = id;
    p.name = name;
    p.matrix = swfbuild::Matrix::translate(x_px * 20, y_px * 20);
    return p;
}

// A 100x100 stage whose first frame runs `code` (assembler text), with the
// clip "c" placed (a sprite of one square).
inline std::vector<std::uint8_t> clip_c_movie(std::uint8_t version, const std::string& code) {
    swfbuild::MovieBuilder m(version);
    m.stage(100, 100).frame_rate(24).background({255, 255, 255, 255});
    define_square(m, 1, 10, {255, 0, 0, 255});
    define_sprite_of(m, 2, 1);
    m.place(place(2, 1, "c", 20, 50));
    m.do_action(assembled(code));
    m.show_frame().end();
    return m.build();
}

// A file of the player's folder.
inline void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The navigator a player is given, made over the movie's folder; the movie's
// URL through it (its file path when none).
struct ClipNavigator {
    std::function<std::unique_ptr<pennon_core::NavigatorBackend>(const std::filesystem::path& folder)> make;
    std::optional<std::string> url;
};

class ClipPlayer {
public:
    explicit ClipPlayer(const std::vector<std::uint8_t>& swf, const ClipNavigator& navigator = {})
        : dir_("avm1-clips") {
        const auto path = dir_.path / "movie.swf";
        write_file(path, swf);
        pennon_loading::testing::HeadlessOptions o;
        o.movie = path;
        if (navigator.make) o.navigator = [&] { return navigator.make(dir_.path); };
        o.url = navigator.url;
        o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        o.trace = [this](std::string_view line) { lines_.emplace_back(line); };
        auto opened = pennon_loading::testing::Headless::open(o);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (opened) h_ = std::move(*opened);
    }

    bool ok() const { return h_ != nullptr; }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) h_->step();
    }
    // A tick too short for a frame: queued input is handled, no frame runs.
    void tick_between_frames() { h_->player().tick(1.0); }
    std::vector<std::uint8_t> render() { return h_->render(); }
    std::uint32_t width() const { return h_->width(); }
    // Pixel (x, y) of a picture as 0xRRGGBB.
    std::uint32_t rgb(const std::vector<std::uint8_t>& px, int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * h_->width() + static_cast<size_t>(x)) * 4;
        return (px[i] << 16) | (px[i + 1] << 8) | px[i + 2];
    }
    void event(pennon_core::PlayerEvent e) {
        std::lock_guard lock(h_->shared()->mutex);
        h_->player().handle_event(std::move(e));
    }
    void move(double x, double y) { event(pennon_core::player_event::MouseMove{x, y}); }
    void press(double x, double y) {
        event(pennon_core::player_event::MouseDown{x, y, pennon_core::MouseButton::Left, std::nullopt});
    }
    void release(double x, double y) {
        event(pennon_core::player_event::MouseUp{x, y, pennon_core::MouseButton::Left});
    }
    // Runs `f` inside an update of the player.
    void run(const std::function<void(pennon_core::UpdateContext&)>& f) {
        std::lock_guard lock(h_->shared()->mutex);
        h_->player().mutate_with_update_context(f);
    }
    const std::filesystem::path& folder() const { return dir_.path; }
    // The trace lines so far, each ended by a line feed; then forgotten.
    std::string take() {
        std::string out;
        for (const auto& l : lines_) out += l + "\n";
        lines_.clear();
        return out;
    }

private:
    testlib::TempFolder dir_;
    std::unique_ptr<pennon_loading::testing::Headless> h_;
    std::vector<std::string> lines_;
};

// The traces of a movie's first frame.
inline std::string first_frame_traces(const std::vector<std::uint8_t>& swf) {
    ClipPlayer p(swf);
    EXPECT_TRUE(p.ok());
    if (!p.ok()) return {};
    p.step();
    return p.take();
}

// The traces of a one-frame SWF 8 movie running `actions` on its frame.
inline std::string one_frame_traces(const std::vector<std::uint8_t>& actions) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(24);
    m.do_action(actions);
    m.show_frame().end();
    return first_frame_traces(m.build());
}

}  // namespace avm1_clips
