// The layout view's fonts are buttons to their font windows: a box's main
// font and a character row's font each ask for the window of the very font
// the layout drew with, once per click. The device fonts are the test's own,
// so the view holds the same rows on every machine.
#include <gtest/gtest.h>

#include "core/debug_ui/edit_text_views.hpp"
#include "core/debug_ui/font_handle.hpp"
#include "core/debug_ui/layout_rows.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui {
namespace {

namespace m = pennon_core::debug_message;

class DebugLayoutFonts : public testing::DebugUiTest {
protected:
    std::filesystem::path movie_path() override { return std::filesystem::path(DEBUG_UI_FIXTURES) / "TextLayout.swf"; }
    // The test's own device fonts, DejaVu Serif in two weights, whatever else
    // is installed: a box's fonts are those two.
    void adjust_options(pennon_loading::testing::HeadlessOptions& options) override {
        std::vector<pennon_frontend::SystemFace> own;
        for (auto& f : pennon_frontend::SystemFonts::list_fontconfig_faces())
            if (f.file.ends_with("/DejaVuSerif.ttf") || f.file.ends_with("/DejaVuSerif-Bold.ttf"))
                own.push_back(std::move(f));
        ASSERT_EQ(own.size(), 2u) << "fonts-dejavu-core's serif faces";
        options.device_faces = std::move(own);
    }

    // One frame of a window of the test's own drawing `body` over the field's first line.
    using Body = std::function<void(const pennon_text::LayoutLine&, pennon_wstr::WStr, UpdateContext&)>;
    void draw(const char* field_name, const Body& body, const std::function<void(ImGuiIO&)>& before = {}) {
        ImGui::SetCurrentContext(gui);
        if (before) before(ImGui::GetIO());
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 300));
        ImGui::Begin("layout fonts");
        with_ctx([&](UpdateContext& ctx) {
            auto* field = pennon_timeline::edit_text_of(named(ctx, field_name));
            ASSERT_NE(field, nullptr);
            const auto text = field->text();
            body(field->layout().lines.at(0), text.as_wstr(), ctx);
        });
        ImGui::End();
        ImGui::Render();
    }
    // Rests the pointer on each point in turn and clicks where an item is
    // hovered, until something asks for a window; what was asked.
    std::vector<pennon_core::Message> click_until_asked(const char* field_name, const Body& body) {
        for (int i = 0; i < 2; ++i) draw(field_name, body);
        for (float y = 2; y < 300 && pushed.empty(); y += 3) {
            for (float x = 2; x < 600 && pushed.empty(); x += 6) {
                draw(field_name, body, [&](ImGuiIO& io) {
                    io.MousePos = ImVec2(x, y);
                    io.MouseDown[0] = false;
                });
                // Items of the view only: a press on a scroll bar would move the view under the pointer.
                const ImGuiID hovered = GImGui->HoveredId;
                ImGuiWindow* window = ImGui::FindWindowByName("layout fonts");
                if (hovered == 0 || (window && (hovered == ImGui::GetWindowScrollbarID(window, ImGuiAxis_X) ||
                                                hovered == ImGui::GetWindowScrollbarID(window, ImGuiAxis_Y))))
                    continue;
                draw(field_name, body, [](ImGuiIO& io) { io.MouseDown[0] = true; });
                draw(field_name, body, [](ImGuiIO& io) { io.MouseDown[0] = false; });
            }
        }
        return pushed;
    }
    // The font an OpenFontWindow names.
    const pennon_font::Font* asked_font(const pennon_core::Message& message) {
        const auto* open = std::get_if<m::OpenFontWindow>(&message);
        EXPECT_NE(open, nullptr);
        const pennon_font::Font* out = nullptr;
        if (open) with_ctx([&](UpdateContext& ctx) { out = fetch_font(ctx, open->font).get(); });
        return out;
    }

    std::vector<pennon_core::Message> pushed;
};

TEST_F(DebugLayoutFonts, TheMainFontOfABoxOpensItsWindow) {
    const pennon_font::Font* main = nullptr;
    const auto box = [&](const pennon_text::LayoutLine& line, pennon_wstr::WStr text, UpdateContext& ctx) {
        const auto* fonts = layout_fonts(line.boxes.at(0));
        ASSERT_NE(fonts, nullptr);
        main = fonts->main();
        show_edit_text_layout_box(line.boxes.at(0), text, ctx, pushed);
    };
    const auto asked = click_until_asked("mixed", box);
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->descriptor.name, "DejaVu Serif Bold");  // "ab" is bold
    EXPECT_EQ(asked_font(asked[0]), main);
    // The request opens the font's window in the manager's next frame.
    ui().queue_message(asked[0]);
    frame();
    frame();
    EXPECT_EQ(ui().fonts.size(), 1u);
}

TEST_F(DebugLayoutFonts, ACharacterRowsFontOpensTheFontWithItsGlyph) {
    std::vector<LayoutCharacter> rows;
    const auto characters = [&](const pennon_text::LayoutLine& line, pennon_wstr::WStr text, UpdateContext& ctx) {
        rows = layout_characters(line, text);
        show_edit_text_layout_characters(line, text, ctx, pushed);
    };
    const auto asked = click_until_asked("mixed", characters);
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_FALSE(rows.empty());
    // The sweep meets the first row's button first: the font with the glyph of "a".
    ASSERT_NE(rows[0].font, nullptr);
    EXPECT_EQ(asked_font(asked[0]), rows[0].font);
}

}  // namespace
}  // namespace pennon_debug_ui
