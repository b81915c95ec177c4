// The text field's layout view on the virtual screen over the haxe movie
// TextLayout: its sections opened by clicks where tesseract reads them, the
// box's "Main Font" read as the font it drew with, and that button opening
// the font's window, whose title and name tesseract reads.
#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/font_button.hpp"
#include "core/debug_ui/font_window.hpp"
#include "core/debug_ui/layout_rows.hpp"
#include "core/debug_ui/show_windows.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "desktop/gui/tests/debug_screen/screen_host.hpp"

namespace pennon_gui {
namespace {

struct DebugOnScreenLayoutFonts : testing::ScreenHost {
    std::string movie_file() const override { return "TextLayout.swf"; }

    // Reads the screen, rolling the wheel over the window until the phrase
    // shows below the other one (read at the screen's size while rolling).
    std::vector<testing::OcrWord> scroll_to(std::string_view phrase, std::string_view below = {}) {
        const auto seen = [&](const std::vector<testing::OcrWord>& words) {
            int y = -1;
            if (!below.empty()) {
                const auto above = find(words, below);
                if (!above) return false;
                y = above->top;
            }
            return find(words, phrase, y).has_value();
        };
        auto words = read_with({std::string(phrase)});
        for (int i = 0; i < 8 && !seen(words); ++i) {
            move_to(360, 300);
            (void)testing::run_command("xdotool click 5");
            frames(4);
            words = read_scaled(1);
        }
        if (!seen(words)) words = read_with({std::string(phrase)});
        return words;
    }
    void press_scrolled(std::string_view phrase, std::string_view below = {}) {
        const auto words = scroll_to(phrase, below);
        int y = -1;
        if (const auto above = below.empty() ? std::nullopt : find(words, below)) y = above->top;
        const auto at = find(words, phrase, y);
        ASSERT_TRUE(at) << "not read: " << phrase << " in: " << all_text(words);
        click_at(at->cx(), at->cy());
    }
};

TEST_F(DebugOnScreenLayoutFonts, TheMainFontButtonOpensTheWindowOfTheFontTheBoxDrewWith) {
    pennon_core::DisplayObjectHandle handle;
    std::string window;
    const pennon_font::Font* main = nullptr;
    std::string main_text;
    with_ctx([&](pennon_core::UpdateContext& ctx) {
        const auto mixed = named(ctx, "mixed");
        const auto* field = pennon_timeline::edit_text_of(mixed);
        ASSERT_NE(field, nullptr);
        const auto* fonts = pennon_debug_ui::layout_fonts(field->layout().lines.at(0).boxes.at(0));
        ASSERT_NE(fonts, nullptr);
        main = fonts->main();
        main_text = pennon_debug_ui::font_button_text(main->descriptor);
        handle = pennon_debug_ui::make_display_handle(ctx, mixed);
        window = pennon_debug_ui::display_window_name(mixed);
        ui().queue_message(pennon_core::debug_message::OpenDisplayObjectWindow{handle});
    });
    ASSERT_FALSE(main_text.empty());
    frames(2);
    ui().display_objects.at(handle).panel = pennon_core::Panel::KindSpecific;
    frames(2);
    place(window, {10, 40}, {700, 430});
    // The section after "Span List" (the grid above has a "Layout Debug Boxes" row).
    press_scrolled("Layout", "Span List");
    press_scrolled("Line 00");
    press_scrolled("Text box 00");
    const auto words = scroll_to("Main Font");
    const auto row = find(words, "Main Font");
    ASSERT_TRUE(row) << all_text(words);
    EXPECT_TRUE(reads(after_label(words, "Main Font"), main_text)) << main_text << " in: " << all_text(words);

    // The button is the words after the label.
    const auto button = std::find_if(words.begin(), words.end(), [&](const testing::OcrWord& w) {
        return w.left > row->left + 100 && std::abs(w.cy() - row->cy()) < 8;
    });
    ASSERT_NE(button, words.end()) << all_text(words);
    click_at(button->cx(), button->cy());
    frames(2);
    ASSERT_EQ(ui().fonts.size(), 1u);
    const auto font_window = pennon_debug_ui::font_window_name(main);
    place(font_window, {20, 50}, {600, 400});
    const auto font_words = read_with({"Font Type", "Has Layout"});
    const auto title = after_label(font_words, "Font");
    EXPECT_TRUE(title && (title->starts_with("0x") || title->starts_with("ox"))) << all_text(font_words);
    EXPECT_TRUE(reads(after_label(font_words, "Name"), main->descriptor.name))
        << main->descriptor.name << " in: " << all_text(font_words);
    EXPECT_TRUE(reads(after_label(font_words, "Font Type"), "device")) << all_text(font_words);
}

}  // namespace
}  // namespace pennon_gui
