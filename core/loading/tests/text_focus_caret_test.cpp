// An ActionScript 1/2 movie's input field as a user sees it: focus given by a
// click, by Tab or by its script (Selection.setFocus, setSelection) draws the
// caret or the selection's highlight in the frame; a click beside the field
// takes the focus away and both go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/input/player_event.hpp"
#include "core/loading/tests/caret_probe.hpp"
#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"
#include "wstr/utf8.hpp"

namespace text_focus_caret_test {

namespace {

namespace fs = std::filesystem;
namespace pe = pennon_core::player_event;
using pennon_loading::testing::Headless;
using pennon_loading::testing::HeadlessOptions;
using pennon_loading::testing::watch_focus;

constexpr int kStageW = 300, kStageH = 100, kFieldH = 60;

// "hello" in a bordered input field named "field" over the stage's top, and
// the frame's script (AVM1 assembly) when given; with `second_frame`, a
// second frame running that script.
fs::path write_focus_movie(const std::string& script, const std::string& tag, bool cached = false,
                           const std::string& second_frame = "") {
    swfbuild::MovieBuilder mb(8);
    mb.stage(kStageW, kStageH).frame_rate(10).background({255, 255, 255, 255});
    swfbuild::EditTextSpec spec;
    spec.id = 10;
    spec.bounds = {0, kStageW * 20, 0, kFieldH * 20};
    spec.flags = 0x0800 /* border */;
    spec.font_class = "DejaVu Sans";
    spec.height = 20 * 20;
    spec.color = swfbuild::Rgba{0, 0, 0, 255};
    spec.initial_text = "hello";
    mb.raw(37, swfbuild::define_edit_text(spec), true);
    swfbuild::Place p;
    p.depth = 1;
    p.id = spec.id;
    p.name = "field";
    if (cached) {
        p.version = 3;
        p.cache_as_bitmap = 1;
    }
    mb.place(p);
    for (const std::string* frame : {&script, &second_frame}) {
        if (frame == &second_frame && frame->empty()) break;
        if (!frame->empty()) {
            auto actions = avm1asm::assemble_block(*frame);
            EXPECT_TRUE(actions) << *frame;
            if (actions) mb.do_action(*actions);
        }
        mb.show_frame();
    }
    mb.end();
    const fs::path path =
        fs::temp_directory_path() / ("pennon_text_focus_" + tag + std::to_string(::getpid()) + ".swf");
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

auto open_avm1(const fs::path& movie) {
    HeadlessOptions o;
    o.movie = movie;
    o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    return Headless::open(o);
}

void click(Headless& h, double x, double y) {
    h.player().handle_event(pe::MouseMove{x, y});
    h.player().handle_event(pe::MouseDown{x, y, pennon_core::MouseButton::Left, std::nullopt});
    h.player().handle_event(pe::MouseUp{x, y, pennon_core::MouseButton::Left});
}

void tab(Headless& h) {
    const pennon_core::KeyDescriptor key{pennon_core::NamedKey::Tab, pennon_core::KeyLocation::Standard,
                                         pennon_core::PhysicalKey::Tab};
    h.player().handle_event(pe::KeyDown{key});
    h.player().handle_event(pe::KeyUp{key});
}

std::string call(const std::string& method, const std::vector<std::string>& args) {
    std::string s;
    for (auto it = args.rbegin(); it != args.rend(); ++it) s += "Push " + *it + "\n";
    s += "Push " + std::to_string(args.size()) + ", \"Selection\"\nGetVariable\nPush \"" + method +
         "\"\nCallMethod\nPop\n";
    return s;
}

struct FocusCase {
    const char* what;
    std::string script;
    std::function<void(Headless&)> act;
    // The field's first frame after `act`: a caret, and how wide a highlight.
    bool caret;
    std::size_t min_highlight, max_highlight;
};

TEST(TextFocusCaret, FocusDrawsTheCaretOrTheSelectionAndLosingItTakesThemAway) {
    const std::string focus = call("setFocus", {"\"field\""});
    const FocusCase cases[] = {
        // Past the end of "hello": the caret stands after its last letter.
        {"click", "", [](Headless& h) { click(h, 250, 30); }, true, 0, 0},
        // Focus by Tab or by setFocus selects the whole text.
        {"tab", "", [](Headless& h) { tab(h); }, false, 40, 60},
        {"setFocus", focus, {}, false, 40, 60},
        {"setSelection caret", focus + call("setSelection", {"5", "5"}), {}, true, 0, 0},
        {"setSelection range", focus + call("setSelection", {"1", "3"}), {}, false, 12, 30},
        {"no focus", "", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = write_focus_movie(c.script, "case");
        auto opened = open_avm1(path);
        ASSERT_TRUE(opened) << opened.error();
        auto& h = **opened;
        h.step();
        if (c.act) c.act(h);
        // Over a second the caret blinks: shown in some frames, not in others.
        const auto focused = watch_focus(h, kStageW);
        EXPECT_EQ(focused.caret_on > 0, c.caret) << focused.caret_on;
        if (c.caret) {
            EXPECT_GT(focused.caret_off, 0);
        }
        EXPECT_LE(focused.caret_columns, 2u);
        EXPECT_GE(focused.highlighted, c.min_highlight);
        EXPECT_LE(focused.highlighted, c.max_highlight);
        EXPECT_EQ(focused.has_text_focus, c.caret || c.min_highlight > 0);
        // A click on the stage below the field: neither caret nor highlight.
        click(h, 150, 90);
        const auto lost = watch_focus(h, kStageW);
        EXPECT_FALSE(lost.has_text_focus);
        EXPECT_EQ(lost.caret_on, 0);
        EXPECT_EQ(lost.highlighted, 0u);
        fs::remove(path);
    }
}

// Under cacheAsBitmap the field is drawn from its cached bitmap: a selection
// its script changes in a later frame must still reach the picture.
TEST(TextFocusCaret, AScriptedSelectionReachesACachedField) {
    const std::string focus = call("setFocus", {"\"field\""});
    const fs::path path = write_focus_movie(focus, "cached", true, call("setSelection", {"1", "3"}) + "Stop\n");
    auto opened = open_avm1(path);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    h.step();
    (void)h.render();
    // The first frame selected the whole of "hello"; the second only "el".
    const auto shown = pennon_loading::testing::next_frame_focus(h, kStageW);
    EXPECT_TRUE(shown.has_text_focus);
    EXPECT_GE(shown.highlighted, 12u);
    EXPECT_LE(shown.highlighted, 30u);
    fs::remove(path);
}

// The field's text and where its caret stands, in stage pixels (none
// without a caret).
std::pair<std::string, std::optional<int>> field_now(Headless& h) {
    std::pair<std::string, std::optional<int>> out;
    h.player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto root = pennon_display::container_of(*pennon_display::stage_of(ctx))->child_at_depth(0);
        for (const auto& child : *pennon_display::container_of(*root)->render_list())
            if (const auto* e = pennon_timeline::edit_text_of(child)) {
                out = {pennon_wstr::WStrToUtf8(e->text().as_wstr()).to_utf8_lossy().into_string(),
                       pennon_loading::testing::field_places(*e).caret_x};
                return;
            }
    });
    return out;
}

// A composition is drawn in the field's text where the caret stood, with the
// caret where the input method puts it inside it; without a caret place in
// the composition none is drawn.
TEST(TextFocusCaret, TheCompositionIsDrawnAtTheCaretWithItsOwnCaret) {
    const fs::path path = write_focus_movie("", "ime");
    for (const bool with_caret : {true, false}) {
        SCOPED_TRACE(with_caret);
        auto opened = open_avm1(path);
        ASSERT_TRUE(opened) << opened.error();
        auto& h = **opened;
        h.step();
        click(h, 250, 30);
        const auto [before, end_of_hello] = field_now(h);
        ASSERT_EQ(before, "hello");
        ASSERT_TRUE(end_of_hello);
        // "xy", the caret after its first letter (byte offsets 1, 1).
        std::optional<std::pair<std::uint32_t, std::uint32_t>> cursor;
        if (with_caret) cursor = std::pair{1u, 1u};
        h.player().handle_event(pe::Ime{pennon_core::ime_event::Preedit{"xy", cursor}});
        const auto [composing, caret] = field_now(h);
        EXPECT_EQ(composing, "helloxy");
        const auto shown = watch_focus(h, kStageW);
        EXPECT_TRUE(shown.has_text_focus);
        EXPECT_EQ(shown.highlighted, 0u);
        if (with_caret) {
            ASSERT_TRUE(caret);
            // One letter on from where the composition began: drawn there.
            EXPECT_GT(*caret, *end_of_hello + 2);
            EXPECT_LT(*caret, *end_of_hello + 20);
            EXPECT_GT(shown.caret_on, 0);
            EXPECT_LE(shown.caret_columns, 2u);
        } else {
            EXPECT_FALSE(caret);
            EXPECT_EQ(shown.caret_on, 0);
        }
    }
    fs::remove(path);
}

}  // namespace

}  // namespace text_focus_caret_test
