// The preferences window in the GUI test host, opened from the File menu:
// tesseract reads its title and rows in US English and, under
// LANG=de_DE.UTF-8, in German; xdotool chooses Deutsch and Dark and saves,
// and "preferences.toml" is read back; a row the command line gave is
// locked and never written.
#include "desktop/gui/dialogs/preferences_dialog.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"
#include "desktop/gui/tests/theme/fake_theme_window.hpp"
#include "desktop/gui/theme/theme_controller.hpp"
#include "desktop/gui/theme/theme_watcher.hpp"
#include "testlib/wait/eventually.hpp"

#include <cstdlib>

namespace pennon_gui {
namespace {

constexpr int kBelowBar = 26;

const std::string kSaved =
    "# the user's own notes\n"
    "volume = 0.5   # half\n"
    "recent_limit = 7\n";

// Sets the locale variables for one test, and puts them back.
struct ScopedLanguage {
    std::vector<std::pair<std::string, std::optional<std::string>>> kept;
    explicit ScopedLanguage(const char* lang) {
        for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(var);
            kept.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(var);
        }
        ::setenv("LANG", lang, 1);
    }
    ~ScopedLanguage() {
        for (const auto& [var, value] : kept)
            if (value) ::setenv(var.c_str(), value->c_str(), 1);
            else ::unsetenv(var.c_str());
    }
};

struct PreferencesWindowHost : testing::MenuHost {
    std::optional<PreferencesDialog> dialog;
    bool open = false;
    std::unique_ptr<ThemeController> theme;
    std::unique_ptr<ThemePreferenceWatcher> watcher;

    void SetUp() override {
        MenuHost::SetUp();
        // The whole window fits the host's screen, and buttons stay light
        // enough that their words read black on white.
        ImGui::GetIO().FontGlobalScale = 0.85f;
        auto& colors = ImGui::GetStyle().Colors;
        for (const int c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
            colors[c] = ImVec4(0.88f, 0.92f, 1.0f, 1.0f);
    }

    // The host shows what the File menu put in the container's slot.
    void show_dialogs() {
        more_content = [this] {
            if (theme && theme->apply_to(ImGui::GetStyle())) dark_screen = theme->theme() == Theme::Dark;
            language = preferences->language();
            if (dialogs->preferences_dialog) {
                dialog.emplace(std::move(*dialogs->preferences_dialog));
                dialogs->preferences_dialog.reset();
                open = true;
            }
            if (!dialog || !open) return;
            const TextLookup lookup = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
                return locale::text(l, id);
            };
            open = dialog->show(DialogUi{language, lookup});
        };
    }
    void watch_theme() {
        theme = std::make_unique<ThemeController>(std::make_shared<testing::FakeThemeWindow>());
        watcher = theme->start_theme_preference_watcher(preferences->theme_sender());
    }
    // Points at a place and waits until the GUI has the pointer there.
    void point_at(int x, int y) {
        (void)testing::run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        for (int i = 0; i < 300; ++i) {
            frame();
            const ImVec2 at = ImGui::GetIO().MousePos;
            if (static_cast<int>(at.x) == x && static_cast<int>(at.y) == y) break;
        }
        frames(3);
    }
    void point_at(std::string_view phrase, int below_y) {
        const auto words = read_screen();
        const auto w = find(words, phrase, below_y);
        ASSERT_TRUE(w) << "not read: " << phrase << " in: " << all_text(words);
        point_at(w->cx(), w->cy());
    }
    // The pointer rests where no hover text covers the window.
    std::vector<testing::OcrWord> open_preferences(const char* file_menu, const char* item) {
        open_menu(file_menu);
        click(item, kBelowBar);
        point_at(2, kHeight - 2);
        return read_screen();
    }
    std::string file() const {
        std::ifstream in(dir.path / "preferences.toml", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Whether `value` is read on the line of the row labelled `label`.
    static bool reads_on_its_line(const std::vector<testing::OcrWord>& words, std::string_view label,
                                  std::string_view value) {
        const auto row = find(words, label, kBelowBar);
        if (!row) return false;
        const auto v = find(words, value, row->top - row->height);
        return v && std::abs(v->cy() - row->cy()) < row->height;
    }
    // The mean luminance of the screen's middle.
    int middle_luminance() const {
        long sum = 0, n = 0;
        for (int y = shot_height / 3; y < 2 * shot_height / 3; ++y)
            for (int x = shot_width / 3; x < 2 * shot_width / 3; ++x, ++n) {
                const auto* p = &shot_rgb[(static_cast<std::size_t>(y) * shot_width + x) * 3];
                sum += (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
            }
        return n ? static_cast<int>(sum / n) : 0;
    }
};

TEST_F(PreferencesWindowHost, DeutschAndDarkSavedChangeOnlyTheirKeysAndTheNextFrameIsGermanAndDark) {
    write_preferences(kSaved);
    watch_theme();
    show_dialogs();
    auto words = open_preferences("File", "Preferences");
    ASSERT_TRUE(open);
    EXPECT_TRUE(in_order(words,
                         {"The Fraymark Engine Preferences", "Graphics Backend", "Power Preference", "Max Render Rate",
                          "Open Links", "Input Method", "Language", "Theme", "Audio Output Device", "Enable OpenH264",
                          "Log Filename", "Save-File Location", "Recent Limit", "Save"},
                         kBelowBar))
        << all_text(words);

    const auto language_row = find(words, "Language", kBelowBar);
    ASSERT_TRUE(language_row);
    click("English (United States)", language_row->top - 4);
    click("Deutsch", language_row->top);
    point_at(2, kHeight - 2);
    words = read_screen();
    const auto theme_row = find(words, "Theme", kBelowBar);
    ASSERT_TRUE(theme_row);
    click("System Default", theme_row->top - 4);
    click("Dark", theme_row->top);
    point_at(2, kHeight - 2);
    EXPECT_EQ(file(), kSaved);
    click("Save", theme_row->top);
    EXPECT_FALSE(open);
    EXPECT_EQ(file(), kSaved + "language = \"de-DE\"\ntheme = \"dark\"\n");

    // The next frames are German and dark.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return watcher->applied() == 1; }));
    frames(3);
    ocr_languages = "deu";
    words = read_screen();
    EXPECT_TRUE(dark_screen);
    EXPECT_TRUE(find(words, "Datei")) << all_text(words);
    words = open_preferences("Datei", "Einstellungen");
    // The window covers the screen's middle, dark.
    EXPECT_LT(middle_luminance(), 100);
    EXPECT_TRUE(in_order(words, {"Grafik-Backend", "Energieprofil", "Sprache", "Design", "Speicherort"}, kBelowBar))
        << all_text(words);
    EXPECT_EQ(dialog->held().language.text(), "de-DE");
    EXPECT_EQ(dialog->held().theme, pennon_desktop::ThemePreference::Dark);
}

TEST_F(PreferencesWindowHost, UnderAGermanLocaleTheTitleAndRowsAreGerman) {
    ScopedLanguage german("de_DE.UTF-8");
    write_preferences("");
    show_dialogs();
    ocr_languages = "deu";
    const auto words = open_preferences("Datei", "Einstellungen");
    EXPECT_TRUE(in_order(words,
                         {"Einstellungen der Fraymark Engine", "Grafik-Backend", "Energieprofil", "Maximale Bildrate",
                          "Sprache", "Design", "Audioausgabegerät", "Speicherort", "Speichern"},
                         kBelowBar))
        << all_text(words);
    EXPECT_TRUE(reads_on_its_line(words, "Sprache", "Deutsch")) << all_text(words);
    EXPECT_EQ(dialog->held().language.text(), "de-DE");
}

TEST_F(PreferencesWindowHost, ARowTheCommandLineGaveReadsLockedAndIsNeverWritten) {
    cli.power = pennon_desktop::PowerPreference::Low;
    write_preferences(kSaved);
    show_dialogs();
    auto words = open_preferences("File", "Preferences");
    const auto power = find(words, "Power Preference", kBelowBar);
    ASSERT_TRUE(power) << all_text(words);
    // The command line's value, as a label; its hover text says why.
    point_at("Low (e.g. iGPU)", power->top - 4);
    words = read_screen();
    EXPECT_TRUE(find(words, "Read-Only (Set by CLI)")) << all_text(words);
    // The hover text goes with the pointer.
    point_at(2, kHeight - 2);
    words = read_screen();
    EXPECT_FALSE(find(words, "Read-Only (Set by CLI)"));

    const auto rate = find(words, "Max Render Rate", kBelowBar);
    ASSERT_TRUE(rate);
    click("Display Refresh Rate", rate->top - 4);
    click("60 FPS", rate->top);
    point_at(2, kHeight - 2);
    click("Save", rate->top);
    EXPECT_FALSE(open);
    EXPECT_EQ(file(), kSaved + "max_render_rate = \"60\"\n");
}

}  // namespace
}  // namespace pennon_gui
