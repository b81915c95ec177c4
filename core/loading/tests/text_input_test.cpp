// An input text field of a script-free movie driven by the player's own
// input: a click gives it the focus and a caret, typed characters and editing
// commands change its text, and the picture equals the same movie's with the
// result as its initial text.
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

namespace text_input_test {

namespace {

namespace fs = std::filesystem;
namespace pe = pennon_core::player_event;
using pennon_loading::testing::Headless;
using pennon_loading::testing::HeadlessOptions;

constexpr int kFieldW = 300, kFieldH = 60;

fs::path write_movie(const std::string& initial_text, std::uint16_t extra_flags, const std::string& tag) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(kFieldW, kFieldH).frame_rate(10).background({255, 255, 255, 255});
    swfbuild::EditTextSpec spec;
    spec.id = 10;
    spec.bounds = {0, kFieldW * 20, 0, kFieldH * 20};
    spec.flags = 0x0800 /* border */ | extra_flags;
    spec.font_class = "DejaVu Sans";
    spec.height = 20 * 20;
    spec.color = swfbuild::Rgba{0, 0, 0, 255};
    spec.initial_text = initial_text;
    mb.raw(37, swfbuild::define_edit_text(spec), true);
    swfbuild::Place p;
    p.depth = 1;
    p.id = spec.id;
    mb.place(p);
    mb.show_frame();
    mb.end();
    const fs::path path =
        fs::temp_directory_path() / ("pennon_text_input_" + tag + std::to_string(::getpid()) + ".swf");
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

std::unique_ptr<Headless> open(
    const fs::path& path, std::optional<pennon::ChannelSender<pennon_core::PlayerNotification>> notifications = {}) {
    HeadlessOptions o;
    o.movie = path;
    o.notifications = std::move(notifications);
    auto h = Headless::open(o);
    EXPECT_TRUE(h) << (h ? "" : h.error());
    if (!h) return nullptr;
    (*h)->step();
    return std::move(*h);
}

// The focused field's text, or "(no field)".
std::string focused_text(Headless& h) {
    std::string out = "(no field)";
    h.player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto focus = pennon_display::FocusTracker::of(ctx).get();
        if (!focus) return;
        if (auto* field = pennon_timeline::edit_text_of(focus->display()))
            out = pennon_wstr::WStrToUtf8(field->text().as_wstr()).to_utf8_lossy().into_string();
    });
    return out;
}

void type(Headless& h, std::string_view text) {
    for (char c : text) h.player().handle_event(pe::TextInput{static_cast<char32_t>(c)});
}

TEST(TextInput, TypingIntoAnInputFieldShowsWhatItsInitialTextWouldShow) {
    const fs::path typed_path = write_movie("", 0, "typed");
    const fs::path shown_path = write_movie("Hello, world", 0, "shown");
    auto typed = open(typed_path);
    auto shown = open(shown_path);
    ASSERT_TRUE(typed && shown);

    // A click on the field focuses it and puts the caret where it was pressed.
    typed->player().handle_event(pe::MouseMove{100, 30});
    typed->player().handle_event(pe::MouseDown{100, 30, pennon_core::MouseButton::Left, std::nullopt});
    typed->player().handle_event(pe::MouseUp{100, 30, pennon_core::MouseButton::Left});
    ASSERT_EQ(focused_text(*typed), "");
    type(*typed, "Hello, worlds");
    typed->player().handle_event(pe::TextControl{static_cast<std::uint8_t>(pennon_text::EditCommand::Backspace)});
    EXPECT_EQ(focused_text(*typed), "Hello, world");
    // A word back from the end, and a word typed there.
    typed->player().handle_event(pe::TextControl{static_cast<std::uint8_t>(pennon_text::EditCommand::CaretLeftWord)});
    type(*typed, "big ");
    EXPECT_EQ(focused_text(*typed), "Hello, big world");
    for (int i = 0; i < 4; ++i)
        typed->player().handle_event(pe::TextControl{static_cast<std::uint8_t>(pennon_text::EditCommand::Backspace)});
    typed->player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        // Drawn without the caret, for the comparison.
        pennon_display::FocusTracker::of(ctx).set_internal(ctx, std::nullopt, false);
    });

    typed->step();
    shown->step();
    const auto a = typed->render();
    const auto b = shown->render();
    ASSERT_EQ(a.size(), b.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differing;
    EXPECT_EQ(differing, 0u);
    // And the text left ink on the screen.
    std::size_t dark = 0;
    for (std::size_t i = 0; i < b.size(); i += 4) dark += b[i + 1] < 128;
    EXPECT_GT(dark, 100u);
    fs::remove(typed_path);
    fs::remove(shown_path);
}

TEST(TextInput, ReadOnlyFieldsTakeNoTyping) {
    const fs::path path = write_movie("fixed", 0x0008 /* read only */, "ro");
    auto h = open(path);
    ASSERT_TRUE(h);
    h->player().handle_event(pe::MouseMove{10, 10});
    h->player().handle_event(pe::MouseDown{10, 10, pennon_core::MouseButton::Left, std::nullopt});
    h->player().handle_event(pe::MouseUp{10, 10, pennon_core::MouseButton::Left});
    type(*h, "xyz");
    // A selectable read-only field takes the focus from a click, but no text.
    EXPECT_EQ(focused_text(*h), "fixed");
    fs::remove(path);
}

TEST(TextInput, TheInputMethodHearsOfFocusCaretMovesAndCommitsOnFocusLoss) {
    namespace pn = pennon_core::player_notification;
    const fs::path path = write_movie("abc", 0, "ime");
    auto [tx, rx] = pennon::channel<pennon_core::PlayerNotification>();
    auto h = open(path, std::move(tx));
    ASSERT_TRUE(h);
    h->player().handle_event(pe::MouseMove{200, 30});
    h->player().handle_event(pe::MouseDown{200, 30, pennon_core::MouseButton::Left, std::nullopt});
    h->player().handle_event(pe::MouseUp{200, 30, pennon_core::MouseButton::Left});
    std::vector<pennon_core::PlayerNotification> heard;
    while (auto n = rx.try_recv()) heard.push_back(*n);
    // The click gave the field the focus: the host may use its input method
    // there, with the caret's one-pixel area inside the field.
    const pn::ImeReady* ready = nullptr;
    for (const auto& n : heard)
        if (const auto* r = std::get_if<pn::ImeReady>(&n)) ready = r;
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->purpose, pn::ImePurpose::Standard);
    EXPECT_EQ(ready->cursor_area.width, 1.0);
    EXPECT_GT(ready->cursor_area.height, 10.0);
    EXPECT_LT(ready->cursor_area.x, kFieldW);

    // Typing moves the caret: the host hears the new area.
    type(*h, "de");
    std::optional<pn::CursorArea> moved;
    while (auto n = rx.try_recv())
        if (const auto* c = std::get_if<pn::ImeCursorAreaChanged>(&*n)) moved = c->cursor_area;
    ASSERT_TRUE(moved);
    EXPECT_GT(moved->x, ready->cursor_area.x);

    // A composition still open when the focus goes is typed in.
    h->player().handle_event(pe::Ime{pennon_core::ime_event::Preedit{"xy", std::nullopt}});
    EXPECT_EQ(focused_text(*h), "abcdexy");
    h->player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto field = pennon_display::FocusTracker::of(ctx).get()->display();
        pennon_display::FocusTracker::of(ctx).set_internal(ctx, std::nullopt, false);
        const auto* e = pennon_timeline::edit_text_of(field);
        ASSERT_TRUE(e);
        EXPECT_EQ(pennon_wstr::WStrToUtf8(e->text().as_wstr()).to_utf8_lossy().into_string(), "abcdexy");
        EXPECT_FALSE(e->ime_composition());
        EXPECT_FALSE(e->selection());  // an AVM1 movie's field forgets its selection
    });
    bool not_ready = false;
    while (auto n = rx.try_recv()) not_ready |= std::holds_alternative<pn::ImeNotReady>(*n);
    EXPECT_TRUE(not_ready);
    fs::remove(path);
}

}  // namespace

}  // namespace text_input_test
