#pragma once
// The GUI test host of the menu bar: an SDL window on the virtual screen
// whose GUI frames draw `MenuBar::show` (the product keeps the bar hidden),
// with a real player whose movie traces each frame it runs. The tests read
// the screen as a person would (the X server's pixels, tesseract's words and
// their boxes) and click with xdotool.
#include <gtest/gtest.h>

#include "base/switches.hpp"
#include "base/text.hpp"
#include "core/avm1/player_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/imgui/gui_glue.hpp"
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/menu_bar/menu_bar.hpp"
#include "desktop/gui/tests/ocr_tsv.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "desktop/gui/tests/shown_pixel.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pennon_gui::testing {

// A word tesseract read, with its box in window pixels.
struct OcrWord {
    std::string text;
    int left = 0, top = 0, width = 0, height = 0;
    int line = 0;  // block, paragraph and line numbers folded into one
    int cx() const { return left + width / 2; }
    int cy() const { return top + height / 2; }
};

inline std::string run_command(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The newest shown window of that title, once it has taken the focus (its X
// window id, with a line break): a window found may be gone by the time it is
// focused, so the search is made again. A search that meets a window of an
// earlier dialog as it goes dies of the X error and finds nothing, and
// windowfocus without a window says "Invalid window" but succeeds: an empty
// id is searched again too.
inline std::string focused_dialog(const std::string& title) {
    return run_command("for i in $(seq 100); do id=$(xdotool search --sync --onlyvisible --name '^" + title +
                       "$' 2>/dev/null | tail -n 1); [ -n \"$id\" ] && xdotool windowfocus --sync \"$id\" "
                       "2>/dev/null && break; sleep 0.1; done; echo \"$id\"");
}

// A movie of five frames, each tracing "frame N"; it loops.
inline std::vector<std::uint8_t> tracing_movie() {
    swfbuild::MovieBuilder m(8);
    m.stage(320, 200).frame_rate(30).background({200, 210, 220, 255});
    for (int i = 1; i <= 5; ++i) {
        swfbuild::ActionBuilder a;
        a.push_string("frame " + std::to_string(i)).trace();
        a.op(0);
        m.do_action(a.bytes());
        m.show_frame();
    }
    m.end();
    return m.build();
}

struct MenuHost : ::testing::Test {
    static constexpr int kWidth = 720, kHeight = 480;

    testlib::TempFolder dir{"menu-host"};
    SDL_Window* window = nullptr;
    std::optional<TryDrew> graphics;
    std::unique_ptr<GuiRenderer> renderer;
    ImGuiContext* context = nullptr;
    std::unique_ptr<GuiGlue> glue;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    std::shared_ptr<MenuMailbox> mailbox = std::make_shared<MenuMailbox>();
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences;
    std::unique_ptr<MenuBar> bar;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<pennon_loading::testing::Headless> movie;
    DebugUi debug_ui;
    std::vector<std::string> traces;
    pennon_desktop::LanguageIdentifier language;
    std::uint64_t mouse_ups = 0;
    // Drawn in each frame after the bar (the dialogs' hosts draw the dialogs).
    std::function<void()> after_bar;

    void SetUp() override {
        using namespace pennon_webgpu;
        pennon_testlib::use_software_driver();
        ASSERT_TRUE(sdl_video_for_run()) << SDL_GetError();
        window = SDL_CreateWindow("menu host", 0, 0, kWidth, kHeight, SDL_WINDOW_BORDERLESS);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        auto handle = window_handle(window);
        ASSERT_TRUE(handle);
        auto outcome =
            try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, kWidth, kHeight);
        ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
        graphics = std::get<TryDrew>(std::move(outcome));
        auto& d = *graphics->descriptors;
        renderer = std::make_unique<GuiRenderer>(d.device, graphics->surface_format);
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGui::StyleColorsLight();
        // Light highlights: a hovered or open item's text stays readable black on white.
        auto& colors = ImGui::GetStyle().Colors;
        for (const int c : {ImGuiCol_Header, ImGuiCol_HeaderHovered, ImGuiCol_HeaderActive})
            colors[c] = ImVec4(0.88f, 0.92f, 1.0f, 1.0f);
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().Fonts->AddFontFromFileTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20.0f);
        glue = std::make_unique<GuiGlue>(context, 8192);
        renderer->update_font_texture(d.device, d.queue, *ImGui::GetIO().Fonts);
        write_preferences("");
    }

    void TearDown() override {
        bar.reset();
        dialogs.reset();
        movie.reset();
        glue.reset();
        if (context) ImGui::DestroyContext(context);
        if (graphics) graphics->descriptors->device.poll(true);
        renderer.reset();
        graphics.reset();
        if (window) SDL_DestroyWindow(window);
    }

    // The preferences of the run from these files' texts; the menu bar made anew over them.
    void write_preferences(const std::string& preferences_toml, const std::string& recents_toml = "",
                           const std::string& bookmarks_toml = "") {
        std::ofstream(dir.path / "preferences.toml") << preferences_toml;
        std::ofstream(dir.path / "recents.toml") << recents_toml;
        std::ofstream(dir.path / "bookmarks.toml") << bookmarks_toml;
        pennon_desktop::Opt opt = cli;
        opt.config = dir.path;
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        ASSERT_TRUE(loaded);
        preferences = std::make_shared<const pennon_desktop::GlobalPreferences>(std::move(*loaded));
        language = preferences->language();
        pennon_player::LaunchOptions launch;
        launch.title = "menu launch";
        bar =
            std::make_unique<MenuBar>(launch, preferences, MenuPoster(pennon_desktop::EventLoopProxy(queue), mailbox));
        dialogs = std::make_unique<Dialogs>(preferences, pennon_desktop::EventLoopProxy(queue), std::nullopt);
    }

    void open_movie() {
        const auto path = dir.path / "trace.swf";
        const auto bytes = tracing_movie();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        pennon_loading::testing::HeadlessOptions options;
        options.movie = path;
        options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        options.trace = [this](std::string_view line) { traces.emplace_back(line); };
        auto made = pennon_loading::testing::Headless::open(options);
        ASSERT_TRUE(made) << made.error();
        movie = std::move(*made);
    }

    // One GUI frame drawn and presented; the window's events go to the GUI first.
    void frame() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_MOUSEBUTTONUP) ++mouse_ups;
            glue->on_event(e);
        }
        auto& d = *graphics->descriptors;
        d.device.poll(false);
        auto texture = graphics->surface->get_current_texture();
        ImGui::SetCurrentContext(context);
        auto input = glue->take_input(kWidth, kHeight, 1.0f);
        glue->begin_frame(input);
        ImGui::NewFrame();
        if (movie) {
            MainPlayer main{movie->player(), debug_ui};
            bar->show(language, *dialogs, &main);
        } else {
            bar->show(language, *dialogs, nullptr);
        }
        if (after_bar) after_bar();
        ImGui::Render();
        const ImDrawData& data = *ImGui::GetDrawData();
        if (texture.texture == nullptr) return;
        renderer->update_buffers(d.device, d.queue, data);
        auto encoder = d.device.create_command_encoder("menu host");
        {
            pennon_webgpu::RenderPassDescriptor desc;
            desc.color_attachments.push_back(
                {texture.texture, nullptr, pennon_webgpu::LoadOp::Clear, {1.0, 1.0, 1.0, 1.0}, true});
            auto pass = encoder.begin_render_pass(desc);
            renderer->render(pass, data);
            pass.end();
        }
        d.queue.submit({encoder.finish()});
        graphics->surface->present();
        d.device.poll(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // xdotool's pointer moves and clicks, each waited for in frames.
    void move_to(int x, int y) {
        (void)run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        frames(3);
    }
    void click_at(int x, int y) {
        // A panel that just closed may still hold the focus or lie above the
        // host: the click waits until the host window is on top with the focus.
        SDL_RaiseWindow(window);
        for (int i = 0; i < 300 && !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS); ++i) frame();
        move_to(x, y);
        const auto before = mouse_ups;
        (void)run_command("xdotool click 1");
        for (int i = 0; i < 300 && mouse_ups == before; ++i) frame();
        ASSERT_GT(mouse_ups, before) << "the click never arrived";
        frames(3);
    }

    // The languages tesseract reads in.
    std::string ocr_languages = "eng";
    // A dark screen is read as its negative.
    bool dark_screen = false;
    // The command line the preferences are loaded with (its folder is the host's).
    pennon_desktop::Opt cli;

    // The screen's words, in reading order. The screenshot is kept for
    // `darkest`; tesseract reads it made black on white (the host's colours
    // are all light, so every text, greyed or not, comes out black).
    std::vector<OcrWord> read_screen() {
        take_screenshot();
        // Tesseract takes most of a test's time; the same pixels read as before.
        if (last_read && shot_rgb == last_read->pixels && ocr_languages == last_read->languages &&
            dark_screen == last_read->dark)
            return last_read->words;
        std::vector<OcrWord> words =
            read_words(ocr_tsv(threshold(shot_rgb, shot_width, shot_height, 80, dark_screen), ocr_languages, 11));
        last_read = LastRead{shot_rgb, ocr_languages, dark_screen, words};
        // For a look at what was read: PENNON_MENU_HOST_SHOT=/some/file.png keeps the last screenshot.
        if (const char* keep = pennon::read_switch("PENNON_MENU_HOST_SHOT")) {
            const auto shot = (dir.path / "screen.ppm").string();
            write_screenshot(shot);
            (void)run_command("convert " + shot + " " + keep);
        }
        return words;
    }
    // The screen into `shot_rgb`, once the window's last frame reached it
    // (presents go on a thread of their own).
    void take_screenshot() {
        frames(2);
        graphics->surface->wait_presented();
        shot_rgb = screen_rgb(window, kWidth, kHeight);
        shot_width = shot_rgb.empty() ? 0 : kWidth;
        shot_height = shot_rgb.empty() ? 0 : kHeight;
    }
    // The last screenshot as a picture file for other tools.
    void write_screenshot(const std::string& path) const {
        std::ofstream(path, std::ios::binary) << "P6\n"
                                              << shot_width << " " << shot_height << "\n255\n"
                                              << std::string(shot_rgb.begin(), shot_rgb.end());
    }
    struct LastRead {
        std::vector<std::uint8_t> pixels;
        std::string languages;
        bool dark = false;
        std::vector<OcrWord> words;
    };
    std::optional<LastRead> last_read;

    static std::vector<OcrWord> read_words(const std::string& rows) {
        std::istringstream tsv(rows);
        std::vector<OcrWord> words;
        std::string row;
        std::getline(tsv, row);  // the header
        while (std::getline(tsv, row)) {
            std::vector<std::string> f;
            std::stringstream fields(row);
            std::string x;
            while (std::getline(fields, x, '\t')) f.push_back(x);
            if (f.size() < 12 || f[0] != "5") continue;
            OcrWord w;
            w.text = f[11];
            if (w.text.find_first_not_of(' ') == std::string::npos) continue;
            w.line = std::stoi(f[2]) * 10000 + std::stoi(f[3]) * 100 + std::stoi(f[4]);
            w.left = std::stoi(f[6]);
            w.top = std::stoi(f[7]);
            w.width = std::stoi(f[8]);
            w.height = std::stoi(f[9]);
            words.push_back(std::move(w));
        }
        return words;
    }

    // The last screenshot, as RGB rows.
    int shot_width = 0, shot_height = 0;
    std::vector<std::uint8_t> shot_rgb;
    // The darkest luminance within a word's box of the last screenshot:
    // black text when enabled, grey when disabled.
    int darkest(const OcrWord& w) const {
        int out = 255;
        for (int y = w.top; y < w.top + w.height && y < shot_height; ++y)
            for (int x = w.left; x < w.left + w.width && x < shot_width; ++x) {
                const auto* p = &shot_rgb[(static_cast<std::size_t>(y) * shot_width + x) * 3];
                out = std::min(out, (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100);
            }
        return out;
    }
    // Whether the phrase is read and drawn as an enabled item.
    bool enabled(const std::vector<OcrWord>& words, std::string_view phrase, int below_y = -1) const {
        const auto w = find(words, phrase, below_y);
        return w && darkest(*w) < 60;
    }

    // Letters and digits only, lower case: OCR's dots and brackets vary.
    static std::string plain(std::string_view s) {
        std::string out;
        for (const char c : s)
            if (std::isalnum(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80))
                out.push_back(pennon::to_ascii_lower(c));
        return out;
    }
    // OCR's slips: words of three letters or more may differ in one letter
    // (one changed, added or left out).
    static bool reads_as(const std::string& got, const std::string& want) {
        if (got == want) return true;
        if (want.size() < 3) return false;
        const std::string& a = got.size() >= want.size() ? got : want;
        const std::string& b = got.size() >= want.size() ? want : got;
        if (a.size() - b.size() > 1) return false;
        std::size_t i = 0;
        while (i < b.size() && a[i] == b[i]) ++i;
        return a.compare(i + 1, std::string::npos, b, i + (a.size() == b.size() ? 1 : 0)) == 0;
    }
    // The first run of words on one line that reads `phrase`; its first word.
    static std::optional<OcrWord> find(const std::vector<OcrWord>& words, std::string_view phrase, int below_y = -1) {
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
            auto w = find(words, p, y);
            if (!w) return false;
            y = w->top;
        }
        return true;
    }
    static std::string all_text(const std::vector<OcrWord>& words) {
        std::string out;
        for (const auto& w : words) out += w.text + " ";
        return out;
    }

    // Clicks the phrase where it is read (below `below_y`).
    void click(std::string_view phrase, int below_y = -1) {
        const auto words = read_screen();
        const auto w = find(words, phrase, below_y);
        ASSERT_TRUE(w) << "not read: " << phrase << " in: " << all_text(words);
        click_at(w->cx(), w->cy());
    }
    void hover(std::string_view phrase, int below_y = -1) {
        const auto words = read_screen();
        const auto w = find(words, phrase, below_y);
        ASSERT_TRUE(w) << "not read: " << phrase << " in: " << all_text(words);
        move_to(w->cx(), w->cy());
    }
    // Clicks a menu's title in the bar and gives the open menu's words.
    std::vector<OcrWord> open_menu(std::string_view title) {
        click_at(1, kHeight - 2);  // anything open closes
        click(title);
        return read_screen();
    }

    std::vector<pennon_desktop::UserEvent> posted() {
        std::vector<pennon_desktop::UserEvent> out;
        while (auto e = queue->try_take_event()) out.push_back(std::move(*e));
        return out;
    }
};

}  // namespace pennon_gui::testing
