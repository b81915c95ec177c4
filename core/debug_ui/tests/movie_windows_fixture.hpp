#pragma once
// The movie windows' tests: the texts a frame draws (the toolkit's own text
// log, one line per row), the ids of buttons inside tables, and python3 as
// an outside reader of SWF files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/debug_ui/movie_button.hpp"
#include "core/player/gc_root.hpp"
#include "debug_ui_fixture.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_debug_ui::testing {

class MovieWindowsTest : public DebugUiTest {
protected:
    // One frame, and the text it drew read back from the draw lists: each
    // glyph quad named by its place in the font atlas, glyphs grouped into
    // lines by their baseline, a space where the pen skipped ahead.
    std::vector<std::string> text_frame() {
        frame();
        struct Drawn {
            float y, x, end;
            char c;
        };
        std::map<std::pair<float, float>, const ImFontGlyph*> by_uv;
        const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
        for (const auto& g : font->Glyphs)
            if (g.Visible && g.U0 != g.U1) by_uv[{g.U0, g.V0}] = &g;
        std::vector<Drawn> glyphs;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const auto& v = data->CmdLists[l]->VtxBuffer;
            for (int i = 0; i + 2 < v.Size; ++i) {
                const auto it = by_uv.find({v[i].uv.x, v[i].uv.y});
                if (it == by_uv.end()) continue;
                const ImFontGlyph& g = *it->second;
                if (v[i + 1].uv.x != g.U1 || v[i + 1].uv.y != g.V0 || v[i + 2].uv.x != g.U1 || v[i + 2].uv.y != g.V1)
                    continue;
                const float pen = v[i].pos.x - g.X0;
                glyphs.push_back(
                    {std::round(v[i].pos.y - g.Y0), pen, pen + g.AdvanceX, static_cast<char>(g.Codepoint)});
                i += 3;
            }
        }
        std::sort(glyphs.begin(), glyphs.end(),
                  [](const Drawn& a, const Drawn& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (i == 0 || glyphs[i].y != glyphs[i - 1].y) lines.emplace_back();
            else if (glyphs[i].x > glyphs[i - 1].end + 0.5f) lines.back() += ' ';
            lines.back() += glyphs[i].c < 0x20 || glyphs[i].c > 0x7e ? '?' : glyphs[i].c;
        }
        return lines;
    }
    // The drawn lines holding `text`.
    static std::vector<std::string> lines_with(const std::vector<std::string>& lines, const std::string& text) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) out.push_back(l);
        return out;
    }

    // Places and sizes a window where its items can be found, once it was
    // drawn (the frame after the one that applied its request).
    void place_window(const std::string& name) {
        frame();
        ImGui::SetWindowPos(name.c_str(), ImVec2(0, 0));
        ImGui::SetWindowSize(name.c_str(), ImVec2(1200, 900));
        frame();
    }

    // A movie's button ("SWF 0x…") in a table of a window.
    static ImGuiID movie_button_id(const std::string& window, const char* table, MovieRef movie) {
        const ImGuiID table_id = item_id(window, {table});
        const void* address = movie.get();
        const ImGuiID scope = ImHashData(&address, sizeof(address), table_id);
        return ImHashStr("##object", 0, scope);
    }
    // The "Save File..." button of a movie's row in the list.
    static ImGuiID list_save_id(MovieRef movie) {
        const ImGuiID table_id = item_id("Known Movie List", {"movies"});
        const void* address = movie.get();
        return ImHashStr("Save File...", 0, ImHashData(&address, sizeof(address), table_id));
    }

    static std::string movie_window_name(MovieRef movie) {
        const auto identity = movie_identity_text(movie);
        return "SWF " + identity + "###" + identity;
    }

    pennon_common::tag_utils::SwfMovie root_movie() {
        pennon_common::tag_utils::SwfMovie movie;
        with_ctx([&](UpdateContext& ctx) { movie = ctx.root.root_movie; });
        return movie;
    }

    // python3 on a script given as text; its exit status and what it printed.
    struct PythonRun {
        int status = -1;
        std::string output;
    };
    static PythonRun python(const std::string& script, const std::vector<std::string>& args) {
        testlib::TempFolder folder("dbgmovie-py");
        const auto path = folder.path / "script.py";
        {
            std::FILE* f = std::fopen(path.c_str(), "w");
            std::fwrite(script.data(), 1, script.size(), f);
            std::fclose(f);
        }
        std::string command = "python3 '" + path.string() + "'";
        for (const auto& a : args) command += " '" + a + "'";
        command += " 2>&1";
        PythonRun run;
        std::FILE* p = ::popen(command.c_str(), "r");
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
        run.status = ::pclose(p);
        return run;
    }
};

}  // namespace pennon_debug_ui::testing
