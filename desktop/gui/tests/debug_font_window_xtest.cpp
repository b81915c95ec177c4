// The debug font window on a real screen, in the menu bar's test host: the
// window a queued request opens, its title and rows as tesseract reads them,
// and the rows of characters xdotool types into "Glyph Info".
#include "core/debug_ui/debug_windows_impl.hpp"
#include "core/debug_ui/font_handle.hpp"
#include "core/debug_ui/font_window.hpp"
#include "core/debug_ui/plain_gui_textures.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"

#include <fmt/format.h>
#include <imgui_internal.h>

namespace pennon_gui::debug_font_window_xtest {
namespace {

struct DebugFontWindowHost : testing::MenuHost {
    // The words read on the line through `at` from it rightwards, as plain
    // text (tesseract may take a table's columns for blocks of their own).
    static std::vector<std::string> row_at(const std::vector<testing::OcrWord>& words, const testing::OcrWord& at) {
        std::vector<const testing::OcrWord*> row;
        for (const auto& w : words)
            if (w.left >= at.left && std::abs(w.cy() - at.cy()) <= at.height / 2) row.push_back(&w);
        std::sort(row.begin(), row.end(), [](const auto* a, const auto* b) { return a->left < b->left; });
        std::vector<std::string> out;
        for (const auto* w : row) out.push_back(plain(w->text));
        return out;
    }
    // The word read after the label on its line.
    static std::optional<std::string> value_of(const std::vector<testing::OcrWord>& words, std::string_view label) {
        const auto at = find(words, label);
        if (!at) return std::nullopt;
        std::size_t label_words = 0;
        std::istringstream in{std::string(label)};
        for (std::string w; in >> w;) ++label_words;
        const auto first = std::find_if(words.begin(), words.end(),
                                        [&](const auto& w) { return w.left == at->left && w.top == at->top; });
        const auto index = static_cast<std::size_t>(first - words.begin()) + label_words;
        if (index >= words.size() || std::abs(words[index].cy() - at->cy()) > at->height) return std::nullopt;
        return plain(words[index].text);
    }
};

TEST_F(DebugFontWindowHost, TheWindowOfADeviceFontReadsItsRowsAndTheCharactersTyped) {
    open_movie();
    auto& player = movie->player();
    player.set_debug_windows(
        pennon_debug_ui::make_debug_windows(std::make_shared<pennon_debug_ui::PlainGuiTextures>()));
    std::string name;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        pennon_library::Library library(ctx);
        pennon_library::DeviceFonts devices(library, ctx.ui);
        pennon_core::FontDefinition definition;
        definition.name = "DejaVu Sans";
        const std::string file = testlib::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        definition.data = pennon::shared_bytes({file.begin(), file.end()});
        ASSERT_TRUE(devices.register_device_font(definition));
        const auto font = *library.device_fonts().get(
            {pennon_font::FontType::Device, pennon_font::FontDescriptor::from_parts("DejaVu Sans", false, false)});
        name = pennon_debug_ui::font_window_name(font.get());
        player.debug_ui().queue_message(
            pennon_core::debug_message::OpenFontWindow{pennon_debug_ui::make_font_handle(ctx, font)});
    });
    after_bar = [&] { player.show_debug_ui(context, 0.0); };
    frames(3);
    ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    ASSERT_NE(window, nullptr);
    ImGui::SetWindowPos(name.c_str(), ImVec2(40, 60));
    ImGui::SetWindowSize(name.c_str(), ImVec2(560, 400));
    window->StateStorage.SetInt(ImHashStr("Font Metrics", 0, window->ID), 1);
    frames(3);

    const auto words = read_screen();
    // The title: "Font" and the font's address.
    const auto title = value_of(words, "Font");
    ASSERT_TRUE(title) << all_text(words);
    EXPECT_TRUE(title->starts_with("0x") || title->starts_with("ox")) << *title;
    const std::pair<const char*, const char*> rows[] = {
        {"Name", "dejavu"},  {"Font Type", "device"}, {"Bold", "no"},     {"Has Layout", "yes"},
        {"Scale", "204800"}, {"Ascent", "1901"},      {"Descent", "483"},
    };
    for (const auto& [label, value] : rows)
        EXPECT_EQ(value_of(words, label), value) << label << ": " << all_text(words);

    // Typed into "Glyph Info": a row per character, read back beside the font's own answers.
    window->StateStorage.SetInt(ImHashStr("Font Metrics", 0, window->ID), 0);
    window->StateStorage.SetInt(ImHashStr("Glyph Info", 0, window->ID), 1);
    frames(3);
    const auto hint = find(read_screen(), "Type characters to inspect");
    ASSERT_TRUE(hint);
    click_at(hint->cx(), hint->cy());
    (void)testing::run_command("xdotool type AV");
    auto& typed_text = player.debug_ui().fonts.begin()->second.glyph_info_input;
    for (int i = 0; i < 300 && typed_text != "AV"; ++i) frame();
    ASSERT_EQ(typed_text, "AV");
    std::string advance_a, advance_v, kerning_av;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto font = pennon_debug_ui::fetch_font(ctx, player.debug_ui().fonts.begin()->first);
        advance_a = plain(fmt::format("{}", font->get_glyph_for_char(U'A')->advance / 20.0));
        advance_v = plain(fmt::format("{}", font->get_glyph_for_char(U'V')->advance / 20.0));
        kerning_av = plain(fmt::format("{}", font->get_kerning_offset(U'A', U'V') / 20.0));
    });
    const auto typed = read_screen();
    const auto header = find(typed, "Char Has Glyph Advance Kerning to Next");
    ASSERT_TRUE(header) << all_text(typed);
    // A's row ends with the kerning to V, V's with a dimmed "-" (left to the
    // pixels, as are the lone letters).
    std::vector<std::vector<std::string>> grid;
    for (const auto& w : typed)
        if (w.top > header->top + header->height && plain(w.text) == "yes") grid.push_back(row_at(typed, w));
    const std::vector<std::vector<std::string>> want = {{"yes", advance_a, kerning_av}, {"yes", advance_v}};
    EXPECT_EQ(grid, want) << all_text(typed);
}

}  // namespace
}  // namespace pennon_gui::debug_font_window_xtest
