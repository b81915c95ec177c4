#pragma once
// The debug windows on the virtual screen, in the menu bar's
// test host: a haxe movie of the debug windows' tests (copied into the
// host's folder, so its URL is short) plays in a player with the AS3
// machine, and each GUI frame draws the player's debug windows. Screens are
// read by tesseract at their own size first and enlarged when that misses,
// so a word one reading slurs is found by the next.
#include "base/switches.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/debug_windows_impl.hpp"
#include "core/debug_ui/plain_gui_textures.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"

#include <imgui_internal.h>

#include <filesystem>

namespace pennon_gui::testing {

struct ScreenHost : MenuHost {
    // The movie the test plays, and the others of the folder it loads.
    virtual std::string movie_file() const = 0;
    virtual std::vector<std::string> companion_files() const { return {}; }
    // Where they are copied to.
    virtual std::filesystem::path movie_folder() const { return dir.path; }

    void SetUp() override {
        MenuHost::SetUp();
        if (HasFatalFailure()) return;
        // Light buttons: their black text survives the OCR's threshold.
        auto& colors = ImGui::GetStyle().Colors;
        for (const int c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
            colors[c] = ImVec4(0.88f, 0.92f, 1.0f, 1.0f);
        auto files = companion_files();
        files.push_back(movie_file());
        for (const auto& f : files)
            std::filesystem::copy_file(std::filesystem::path(DEBUG_UI_FIXTURES) / f, movie_folder() / f,
                                       std::filesystem::copy_options::overwrite_existing);
        pennon_loading::testing::HeadlessOptions options;
        options.movie = movie_folder() / movie_file();
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        options.local_loads = true;
        auto made = pennon_loading::testing::Headless::open(options);
        ASSERT_TRUE(made) << made.error();
        movie = std::move(*made);
        movie->step();
        player().set_debug_windows(
            pennon_debug_ui::make_debug_windows(std::make_shared<pennon_debug_ui::PlainGuiTextures>()));
        after_bar = [this] {
            const auto t0 = std::chrono::steady_clock::now();
            player().show_debug_ui(context, 0.0);
            last_build = std::chrono::steady_clock::now() - t0;
        };
    }
    void TearDown() override {
        after_bar = nullptr;
        MenuHost::TearDown();
    }

    pennon_core::Player& player() { return movie->player(); }
    pennon_core::DebugUi& ui() { return player().debug_ui(); }
    void with_ctx(const std::function<void(pennon_core::UpdateContext&)>& fn) {
        player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) { fn(ctx); });
    }

    // The root clip's child of that name.
    static pennon_display::DisplayObject named(pennon_core::UpdateContext& ctx, const char* name) {
        const auto stage = pennon_display::stage_of(ctx);
        const auto root = pennon_display::container_of(*stage)->depth_list.at(0);
        const auto found = pennon_display::child_by_name(root, pennon_wstr::WString::from_utf8(name).as_wstr(), true);
        EXPECT_TRUE(found) << name;
        return *found;
    }
    // The holder clip's script property of that name (the movies keep their objects there).
    static pennon_core::avm2::Object holder_object(pennon_core::UpdateContext& ctx, const char* name) {
        namespace a2 = pennon_core::avm2;
        const auto root = pennon_avm2_flash::script_object_of(named(ctx, "holder"));
        EXPECT_TRUE(root);
        auto* machine = pennon_avm2_flash::machine_of(ctx);
        const auto key = machine->cx().strings.intern_wstr(pennon_wstr::WString::from_utf8(name)).as_string();
        const auto v = a2::get_own_dynamic_property(*root, key);
        EXPECT_TRUE(v && v->is_object()) << name;
        return v->as_object();
    }

    // Puts the drawn window of that toolkit name at the rectangle, on top.
    void place(const std::string& name, ImVec2 at, ImVec2 size) {
        ImGui::SetCurrentContext(context);
        ASSERT_NE(ImGui::FindWindowByName(name.c_str()), nullptr) << name;
        ImGui::SetWindowPos(name.c_str(), at);
        ImGui::SetWindowSize(name.c_str(), size);
        ImGui::SetWindowFocus(name.c_str());
        frames(2);
    }

    // The screen's words as tesseract reads it enlarged by `scale` (boxes
    // given in screen pixels).
    std::vector<OcrWord> read_scaled(int scale) {
        if (scale == 1) return read_screen();
        const auto shot = (dir.path / "screen-big.ppm").string();
        const auto bw = (dir.path / "screen-big-bw.png").string();
        take_screenshot();
        // The same pixels read as before (tesseract takes most of the time).
        if (last_scaled && last_scaled->scale == scale && last_scaled->pixels == shot_rgb) return last_scaled->words;
        write_screenshot(shot);
        (void)run_command("convert " + shot + " -filter Catrom -resize " + std::to_string(scale * 100) +
                          "% -colorspace Gray -threshold 80% " + bw);
        std::istringstream tsv(ocr_tsv(bw, "eng", 11));
        std::vector<OcrWord> words;
        std::string row;
        std::getline(tsv, row);
        while (std::getline(tsv, row)) {
            std::vector<std::string> f;
            std::stringstream fields(row);
            for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
            if (f.size() < 12 || f[0] != "5" || f[11].find_first_not_of(' ') == std::string::npos) continue;
            OcrWord w;
            w.text = f[11];
            w.line = std::stoi(f[2]) * 10000 + std::stoi(f[3]) * 100 + std::stoi(f[4]);
            w.left = std::stoi(f[6]) / scale;
            w.top = std::stoi(f[7]) / scale;
            w.width = std::stoi(f[8]) / scale;
            w.height = std::stoi(f[9]) / scale;
            words.push_back(std::move(w));
        }
        if (const char* keep = pennon::read_switch("PENNON_MENU_HOST_SHOT"))
            (void)run_command("convert " + shot + " " + keep);
        last_scaled = LastScaled{scale, shot_rgb, words};
        return words;
    }
    struct LastScaled {
        int scale = 0;
        std::vector<std::uint8_t> pixels;
        std::vector<OcrWord> words;
    };
    std::optional<LastScaled> last_scaled;
    // OCR's confusions of digits and letters folded away ("zoo" is read as
    // "z0o" or "200"), both sides alike.
    static std::string folded(std::string s) {
        for (char& c : s) {
            if (c == '0') c = 'o';
            else if (c == '2') c = 'z';
            else if (c == '1' || c == 'i') c = 'l';
        }
        return s;
    }
    static bool reads_as(const std::string& got, const std::string& want) {
        return MenuHost::reads_as(folded(got), folded(want));
    }
    // As the menu host's, with the confusions folded and a column's border
    // (read as "|") passed over.
    static std::optional<OcrWord> find(const std::vector<OcrWord>& all_words, std::string_view phrase,
                                       int below_y = -1) {
        std::vector<OcrWord> words;
        for (const auto& w : all_words)
            if (!plain(w.text).empty()) words.push_back(w);
        std::vector<std::string> want;
        std::istringstream in{std::string(phrase)};
        for (std::string w; in >> w;)
            if (!plain(w).empty()) want.push_back(plain(w));
        for (std::size_t i = 0; i + want.size() <= words.size(); ++i) {
            if (words[i].top <= below_y) continue;
            bool all = true;
            for (std::size_t k = 0; k < want.size() && all; ++k)
                all = reads_as(plain(words[i + k].text), want[k]) && words[i + k].line == words[i].line;
            if (all) return words[i];
        }
        return std::nullopt;
    }
    // Whether the phrases are read in this order, top to bottom.
    static bool in_order(const std::vector<OcrWord>& words, const std::vector<std::string>& phrases, int below_y) {
        int y = below_y;
        for (const auto& p : phrases) {
            const auto w = find(words, p, y);
            if (!w) return false;
            y = w->top;
        }
        return true;
    }
    // Whether the words read as `want`.
    static bool reads(const std::optional<std::string>& got, std::string_view want) {
        return got && reads_as(*got, plain(want));
    }

    // The screen read until every phrase is found (at its own size, then
    // twice and three times as large); the last reading's words.
    std::vector<OcrWord> read_with(const std::vector<std::string>& phrases) {
        std::vector<OcrWord> words;
        for (const int scale : {1, 2, 3}) {
            words = read_scaled(scale);
            if (std::all_of(phrases.begin(), phrases.end(), [&](const auto& p) { return find(words, p).has_value(); }))
                break;
        }
        return words;
    }
    // Where the phrase is read, by either reading.
    std::optional<OcrWord> locate(std::string_view phrase) { return find(read_with({std::string(phrase)}), phrase); }
    // Clicks the phrase where it is read.
    void press(std::string_view phrase) {
        const auto at = locate(phrase);
        ASSERT_TRUE(at) << "not read: " << phrase << " in: " << all_text(read_screen());
        click_at(at->cx(), at->cy());
    }
    // The plain words read on the line through `at`, from it rightwards.
    static std::vector<std::string> row_from(const std::vector<OcrWord>& words, const OcrWord& at) {
        std::vector<const OcrWord*> row;
        for (const auto& w : words)
            if (w.left >= at.left && std::abs(w.cy() - at.cy()) <= std::max(at.height / 2, 4)) row.push_back(&w);
        std::sort(row.begin(), row.end(), [](const auto* a, const auto* b) { return a->left < b->left; });
        std::vector<std::string> out;
        for (const auto* w : row)
            if (!plain(w->text).empty()) out.push_back(plain(w->text));  // a column's border reads as "|"
        return out;
    }
    // Whether the cells read as the ones wanted, run together (a border
    // between two may be read as a "/" joining them into one word).
    static bool cells_read(const std::vector<std::string>& got, const std::vector<std::string>& want) {
        std::string a, b;
        for (const auto& c : got) a += c;
        for (const auto& c : want) b += plain(c);
        return folded(a) == folded(b) || (b.size() >= 6 && reads_as(a, b));
    }
    static std::string joined(const std::vector<std::string>& cells) {
        std::string out;
        for (const auto& c : cells) out += c + "|";
        return out;
    }
    // The words after the label on its line, joined plain.
    static std::optional<std::string> after_label(const std::vector<OcrWord>& words, std::string_view label,
                                                  int below_y = -1) {
        const auto at = find(words, label, below_y);
        if (!at) return std::nullopt;
        auto row = row_from(words, *at);
        std::size_t label_words = 0;
        std::istringstream in{std::string(label)};
        for (std::string w; in >> w;) label_words += !plain(w).empty();
        std::string out;
        for (std::size_t i = label_words; i < row.size(); ++i) out += row[i];
        return out;
    }
    // Drags with the left button held from one point to another.
    void drag(int x0, int y0, int x1, int y1) {
        move_to(x0, y0);
        (void)run_command("xdotool mousedown 1");
        frames(3);
        for (int k = 1; k <= 8; ++k) move_to(x0 + (x1 - x0) * k / 8, y0 + (y1 - y0) * k / 8);
        const auto before = mouse_ups;
        (void)run_command("xdotool mouseup 1");
        for (int i = 0; i < 300 && mouse_ups == before; ++i) frame();
        frames(3);
    }

    // What the last frame's debug windows took to build.
    std::chrono::steady_clock::duration last_build{};
};

}  // namespace pennon_gui::testing
