// The AS3 object window's Elements panel on the virtual screen over the
// haxe movie Avm2Objects: a 500,000-element Array whose scroll bar xdotool
// drags to its end shows its last indices, and the sparse Array of length
// 4294967295 dragged the same way shows its cap's note while its GUI
// frames build and tessellate within 16 ms (medians, so a loaded machine's
// stalls pass; the figures are printed for the record).
#include <cstdio>

#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "desktop/gui/tests/debug_screen/screen_host.hpp"

namespace pennon_gui::elements_xtest {
namespace {

struct DebugOnScreenElements : testing::ScreenHost {
    std::string movie_file() const override { return "Avm2Objects.swf"; }

    // Opens the holder property's window on its Elements tab by a click; gives its toolkit name.
    std::string open_elements(const char* property) {
        std::string name;
        with_ctx([&](pennon_core::UpdateContext& ctx) {
            const auto array = holder_object(ctx, property);
            name = pennon_debug_ui::avm2_window_name(ctx.mc, array);
            ui().queue_message(
                pennon_core::debug_message::OpenAvm2ObjectWindow{pennon_debug_ui::make_avm2_handle(ctx, array)});
        });
        frames(3);
        place(name, {10, 40}, {700, 420});
        press("Elements");
        return name;
    }
    // The window's scroll bar grab, dragged from its top to the window's bottom.
    void drag_to_end(const std::string& name) {
        ImGui::SetCurrentContext(context);
        const ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
        ASSERT_NE(window, nullptr);
        const ImRect bar = ImGui::GetWindowScrollbarRect(const_cast<ImGuiWindow*>(window), ImGuiAxis_Y);
        ASSERT_GT(window->ScrollMax.y, 0.0f);
        const int x = static_cast<int>(bar.GetCenter().x);
        drag(x, static_cast<int>(bar.Min.y) + 4, x, static_cast<int>(bar.Max.y) + 40);
    }
    float scroll_of(const std::string& name) {
        ImGui::SetCurrentContext(context);
        const ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
        return window ? window->Scroll.y / std::max(window->ScrollMax.y, 1.0f) : 0.0f;
    }
    // The cells read on the line of the leftmost word that starts with
    // `first` (the index column's), it included.
    static std::vector<std::string> cells_from(const std::vector<testing::OcrWord>& words, std::string_view first) {
        const testing::OcrWord* at = nullptr;
        for (const auto& w : words)
            if (folded(plain(w.text)).starts_with(folded(plain(first))) && (!at || w.left < at->left)) at = &w;
        return at ? row_from(words, *at) : std::vector<std::string>{};
    }
    // Whether a word reads as the number.
    static bool has_number(const std::vector<testing::OcrWord>& words, std::string_view number) {
        return std::any_of(words.begin(), words.end(), [&](const auto& w) { return plain(w.text) == number; });
    }
};

TEST_F(DebugOnScreenElements, ABigArrayScrollsToItsEnd) {
    const auto name = open_elements("big");
    auto words = read_with({"Index"});
    EXPECT_TRUE(cells_read(cells_from(words, "Index"), {"index", "value"}))
        << joined(cells_from(words, "Index")) << " in: " << all_text(words);
    EXPECT_TRUE(cells_read(cells_from(words, "10"), {"10", "10"}))
        << joined(cells_from(words, "10")) << " in: " << all_text(words);
    drag_to_end(name);
    EXPECT_GT(scroll_of(name), 0.999f);
    // The last rows: index and value alike.
    words = read_with({"499999"});
    EXPECT_TRUE(cells_read(cells_from(words, "499999"), {"499999", "499999"}))
        << joined(cells_from(words, "499999")) << " in: " << all_text(words);
    EXPECT_TRUE(cells_read(cells_from(words, "499998"), {"499998", "499998"}))
        << joined(cells_from(words, "499998")) << " in: " << all_text(words);
    EXPECT_FALSE(has_number(words, "10")) << all_text(words);
}

TEST_F(DebugOnScreenElements, TheSparseArrayOfTheGreatestLengthKeepsEachFrameShort) {
    const auto name = open_elements("sparse");
    auto words = read_with({"first"});
    // The first element, a string; a lone "0" is beyond tesseract's reading.
    EXPECT_TRUE(find(words, "first")) << all_text(words);
    EXPECT_TRUE(cells_read(cells_from(words, "10"), {"10", "empty"}))
        << joined(cells_from(words, "10")) << " in: " << all_text(words);
    // Every frame while the bar is dragged and after.
    std::vector<double> built;
    const auto record = [&] { built.push_back(std::chrono::duration<double, std::milli>(last_build).count()); };
    const auto keep = after_bar;
    after_bar = [&] {
        keep();
        record();
    };
    drag_to_end(name);
    frames(20);
    after_bar = keep;
    EXPECT_GT(scroll_of(name), 0.999f);
    words = read_with({"Only indices"});
    EXPECT_TRUE(find(words, "Only indices 0 to 899999 of 4294967295 are listed")) << all_text(words);
    EXPECT_TRUE(cells_read(cells_from(words, "899999"), {"899999", "empty"}))
        << joined(cells_from(words, "899999")) << " in: " << all_text(words);
    ASSERT_GE(built.size(), 20u);
    std::sort(built.begin(), built.end());
    const double median = built[built.size() / 2];
    // Whole GUI frames at the end, built and tessellated (the draw lists
    // made), without the GPU.
    std::vector<double> whole;
    ImGui::SetCurrentContext(context);
    for (int i = 0; i < 30; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        ImGui::NewFrame();
        player().show_debug_ui(context, 0.0);
        ImGui::Render();
        whole.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // The window was drawn in them, at its end.
    const ImGuiWindow* drawn = ImGui::FindWindowByName(name.c_str());
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->Active);
    EXPECT_GT(drawn->Scroll.y, 0.999f * drawn->ScrollMax.y);
    std::sort(whole.begin(), whole.end());
    std::printf(
        "sparse elements: %zu dragged frames built in median %.3f ms (max %.3f); "
        "%zu whole frames at the end in median %.3f ms (max %.3f)\n",
        built.size(), median, built.back(), whole.size(), whole[whole.size() / 2], whole.back());
    EXPECT_LT(median, 16.0);
    EXPECT_LT(whole[whole.size() / 2], 16.0);
}

}  // namespace
}  // namespace pennon_gui::elements_xtest
