#pragma once
// Where a window drew a text in its last frame: the glyph quads of its draw
// list, named by their place in the font atlas, grouped into lines by their
// baseline, a space where the pen skipped ahead. The host clicks there with
// the real pointer, as a person would.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_gui::testing {

struct DrawnGlyph {
    float baseline, left, right, top, bottom;
    char c;
};

inline std::vector<DrawnGlyph> drawn_glyphs(const ImDrawList& list) {
    std::map<std::pair<float, float>, const ImFontGlyph*> by_uv;
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    for (const auto& g : font->Glyphs)
        if (g.Visible && g.U0 != g.U1) by_uv[{g.U0, g.V0}] = &g;
    std::vector<DrawnGlyph> out;
    const auto& v = list.VtxBuffer;
    for (int i = 0; i + 2 < v.Size; ++i) {
        const auto it = by_uv.find({v[i].uv.x, v[i].uv.y});
        if (it == by_uv.end()) continue;
        const ImFontGlyph& g = *it->second;
        if (v[i + 1].uv.x != g.U1 || v[i + 1].uv.y != g.V0 || v[i + 2].uv.x != g.U1 || v[i + 2].uv.y != g.V1) continue;
        const float pen = v[i].pos.x - g.X0;
        out.push_back({std::round(v[i].pos.y - g.Y0), pen, pen + g.AdvanceX, v[i].pos.y, v[i + 2].pos.y,
                       static_cast<char>(g.Codepoint)});
        i += 3;
    }
    std::sort(out.begin(), out.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) {
        return a.baseline != b.baseline ? a.baseline < b.baseline : a.left < b.left;
    });
    return out;
}

// The middle of the first place the window drew `text` on one line.
inline std::optional<ImVec2> drawn_text_at(const std::string& window_name, std::string_view text) {
    const ImGuiWindow* window = ImGui::FindWindowByName(window_name.c_str());
    if (window == nullptr || !window->Active) return std::nullopt;
    const auto glyphs = drawn_glyphs(*window->DrawList);
    std::string line;
    std::vector<const DrawnGlyph*> at;  // the glyph of each character; null for a skip
    const auto look = [&]() -> std::optional<ImVec2> {
        const auto found = line.find(text);
        if (found == std::string::npos) return std::nullopt;
        const DrawnGlyph* first = at[found];
        const DrawnGlyph* last = at[found + text.size() - 1];
        return ImVec2((first->left + last->right) / 2, (first->top + last->bottom) / 2);
    };
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (i > 0 && glyphs[i].baseline != glyphs[i - 1].baseline) {
            if (auto got = look()) return got;
            line.clear();
            at.clear();
        } else if (i > 0 && glyphs[i].left > glyphs[i - 1].right + 0.5f) {
            line += ' ';
            at.push_back(&glyphs[i]);
        }
        line += glyphs[i].c;
        at.push_back(&glyphs[i]);
    }
    return look();
}

}  // namespace pennon_gui::testing
