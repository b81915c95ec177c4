// The about window in headless GUI frames: its logo, decoded from the
// built-in file, drawn at most 350 points wide in its own shape.
#include "desktop/gui/dialogs/about_dialog.hpp"
#include "desktop/gui/dialogs/about_logo.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/gui_frames.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace pennon_gui::about_dialog_test {
namespace {

// Shows the about dialog for three frames, then walks the last frame's draw commands and takes the
// bounding box of the vertices that use the logo's texture: the 700 by 230 picture must cover 350
// by 115 points.
TEST(AboutDialog, TheLogoIsDrawnHalfItsSizeUnderItsOwnTexture) {
    const AboutLogo* logo = about_logo();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->width, 700u);
    EXPECT_EQ(logo->height, 230u);
    EXPECT_EQ(logo->rgba.size(), std::size_t{700} * 230 * 4);

    testing::GuiFrames frames;
    const pennon_desktop::LanguageIdentifier language;
    const TextLookup lookup = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
        return locale::text(l, id);
    };
    const ImDrawData* data = nullptr;
    for (int i = 0; i < 3; ++i) {
        data = &frames.frame({}, [&] { EXPECT_TRUE(show_about_dialog(DialogUi{language, lookup})); });
    }
    // Starts inside out, so the first vertex replaces both corners.
    ImVec2 min(1e9f, 1e9f), max(-1e9f, -1e9f);
    int logo_draws = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (reinterpret_cast<std::uintptr_t>(cmd.TextureId) != about_logo_texture) continue;
            ++logo_draws;
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                // Indices count from the command's VtxOffset, so it is added to reach the right
                // vertex in the shared buffer.
                const ImVec2 p = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + i] + cmd.VtxOffset].pos;
                min = ImVec2(std::min(min.x, p.x), std::min(min.y, p.y));
                max = ImVec2(std::max(max.x, p.x), std::max(max.y, p.y));
            }
        }
    }
    // With no draw the box would stay inside out, and a second one could widen it, so the sizes
    // below mean something only for exactly one.
    ASSERT_EQ(logo_draws, 1);
    EXPECT_FLOAT_EQ(max.x - min.x, 350.0f);
    EXPECT_FLOAT_EQ(max.y - min.y, 115.0f);
}

}  // namespace
}  // namespace pennon_gui::about_dialog_test
