// The mouse over a text field of a script-free movie: the cursor the host is
// told (the hand over a link, the I-beam over the rest of a selectable
// field), and the context menu's text items for the focused field under the
// mouse, chosen items editing the field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/display/focus_tracker.hpp"
#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"
#include "wstr/utf8.hpp"

namespace text_menu_cursor_test {

namespace {

namespace fs = std::filesystem;
namespace pe = pennon_core::player_event;
using pennon_loading::testing::Headless;
using pennon_loading::testing::HeadlessOptions;

constexpr int kMenuFieldW = 300, kMenuFieldH = 60;
constexpr std::uint16_t kHtml = 0x0200, kReadOnly = 0x0008, kPassword = 0x0010, kNoSelect = 0x1000;

// One field over the whole stage; a second, plain field below it when `two`.
fs::path menu_movie(const std::string& text, std::uint16_t flags, const std::string& tag, bool two = false) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(kMenuFieldW, kMenuFieldH * 2).frame_rate(10).background({255, 255, 255, 255});
    for (std::uint16_t i = 0; i < (two ? 2 : 1); ++i) {
        swfbuild::EditTextSpec spec;
        spec.id = static_cast<std::uint16_t>(10 + i);
        spec.bounds = {0, kMenuFieldW * 20, kMenuFieldH * 20 * i, kMenuFieldH * 20 * (i + 1)};
        spec.flags = static_cast<std::uint16_t>(0x0800 /* border */ | (i == 0 ? flags : 0));
        spec.font_class = "DejaVu Sans";
        spec.height = 20 * 20;
        spec.color = swfbuild::Rgba{0, 0, 0, 255};
        spec.initial_text = i == 0 ? text : "other";
        mb.raw(37, swfbuild::define_edit_text(spec), true);
        swfbuild::Place p;
        p.depth = static_cast<std::uint16_t>(1 + i);
        p.id = spec.id;
        mb.place(p);
    }
    mb.show_frame();
    mb.end();
    const fs::path path = fs::temp_directory_path() / ("pennon_text_menu_" + tag + std::to_string(::getpid()) + ".swf");
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

struct MenuPlayer {
    fs::path path;
    std::shared_ptr<std::vector<std::string>> ui = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<Headless> h;

    MenuPlayer(const std::string& text, std::uint16_t flags, const std::string& tag, bool two = false)
        : path(menu_movie(text, flags, tag, two)) {
        HeadlessOptions o;
        o.movie = path;
        o.ui_calls = ui;
        auto opened = Headless::open(o);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (!opened) return;
        h = std::move(*opened);
        h->step();
    }
    ~MenuPlayer() { fs::remove(path); }

    void click(double x, double y) {
        h->player().handle_event(pe::MouseMove{x, y});
        h->player().handle_event(pe::MouseDown{x, y, pennon_core::MouseButton::Left, std::nullopt});
        h->player().handle_event(pe::MouseUp{x, y, pennon_core::MouseButton::Left});
    }
    // The last cursor the host was told.
    std::string cursor() const {
        for (auto it = ui->rbegin(); it != ui->rend(); ++it)
            if (it->rfind("cursor ", 0) == 0) return it->substr(7);
        return "(none)";
    }
    // Each item as "Caption on|off", a "-" before it where a separator goes.
    std::vector<std::string> menu() {
        std::vector<std::string> out;
        for (const auto& item : h->player().prepare_context_menu({}).items)
            out.push_back((item.separator_before ? "-" : "") + item.caption + (item.enabled ? " on" : " off"));
        return out;
    }
    std::string text() {
        std::string out;
        h->player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            const auto focus = pennon_display::FocusTracker::of(ctx).get();
            if (!focus) return;
            if (auto* field = pennon_timeline::edit_text_of(focus->display()))
                out = pennon_wstr::WStrToUtf8(field->text().as_wstr()).to_utf8_lossy().into_string();
        });
        return out;
    }
};

TEST(TextFieldCursor, HandOverLinksIBeamOverTheRest) {
    const std::string html = "<p><a href=\"http://pennon.test/x\">link</a> plain</p>";
    {
        MenuPlayer p(html, kHtml | kReadOnly, "sel");
        ASSERT_TRUE(p.h);
        p.h->player().handle_event(pe::MouseMove{10, 15});
        EXPECT_EQ(p.cursor(), "hand");
        // Moving inside the same field changes the cursor with what is under it.
        p.h->player().handle_event(pe::MouseMove{250, 15});
        EXPECT_EQ(p.cursor(), "ibeam");
        p.h->player().handle_event(pe::MouseMove{12, 16});
        EXPECT_EQ(p.cursor(), "hand");
        p.h->player().handle_event(pe::MouseMove{250, 90});
        EXPECT_EQ(p.cursor(), "arrow");
    }
    {
        // A field that can't be selected takes the mouse only over its links.
        MenuPlayer p(html, kHtml | kReadOnly | kNoSelect, "nosel");
        ASSERT_TRUE(p.h);
        p.h->player().handle_event(pe::MouseMove{10, 15});
        EXPECT_EQ(p.cursor(), "hand");
        p.h->player().handle_event(pe::MouseMove{250, 15});
        EXPECT_EQ(p.cursor(), "arrow");
    }
}

TEST(TextFieldMenu, ItemsFollowTheFieldAndRunItsCommands) {
    MenuPlayer p("Hello world", 0, "edit", true);
    ASSERT_TRUE(p.h);
    // Before any click no field has the focus: the root clip's items, no text items.
    const std::vector<std::string> root_items = {"-Play on",         "-Rewind off",      "Forward on",
                                                 "Back off",         "-Quality: Low on", "Quality: Medium on",
                                                 "Quality: High off"};
    p.h->player().handle_event(pe::MouseMove{250, 15});
    EXPECT_EQ(p.menu(), root_items);
    // A click puts a caret in the field: nothing to cut or copy.
    p.click(250, 15);
    EXPECT_EQ(p.menu(), (std::vector<std::string>{"-Cut off", "Copy off", "Paste off", "Delete on", "-Select All on"}));
    p.h->player().run_context_menu_callback(4);
    EXPECT_EQ(p.menu(), (std::vector<std::string>{"-Cut on", "Copy on", "Paste off", "Delete on", "-Select All on"}));
    p.h->player().run_context_menu_callback(0);
    EXPECT_EQ(p.text(), "");
    EXPECT_NE(std::find(p.ui->begin(), p.ui->end(), "clipboard Hello world"), p.ui->end());
    // The focused field is not under the mouse over the other field.
    p.h->player().handle_event(pe::MouseMove{250, 90});
    EXPECT_EQ(p.menu(), root_items);
}

TEST(TextFieldMenu, PasswordAndReadOnlyFields) {
    struct Case {
        std::uint16_t flags;
        std::vector<std::string> selected_all;
    };
    const Case cases[] = {
        {kPassword, {"-Cut off", "Copy off", "Paste off", "Delete on", "-Select All on"}},
        {kReadOnly, {"-Cut off", "Copy on", "Paste off", "Delete off", "-Select All on"}},
    };
    for (const Case& c : cases) {
        MenuPlayer p("secret", c.flags, "flags" + std::to_string(c.flags));
        ASSERT_TRUE(p.h);
        p.click(250, 15);
        ASSERT_EQ(p.menu().size(), 5u) << c.flags;
        p.h->player().run_context_menu_callback(4);
        EXPECT_EQ(p.menu(), c.selected_all) << c.flags;
    }
}

}  // namespace

}  // namespace text_menu_cursor_test
