// The preferences window in the GUI test host, opened from the File menu:
// tesseract reads its title and rows in US English and, under
// LANG=de_DE.UTF-8, in German; xdotool chooses Deutsch and Dark and saves,
// and "preferences.toml" is read back; a row the command line gave is
// locked and never written.
#include "desktop/gui/dialogs/about_dialog.hpp"
#include "desktop/gui/dialogs/about_logo.hpp"
#include "desktop/gui/dialogs/preferences_dialog.hpp"
#include "desktop/gui/dialogs/volume_controls.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"
#include "desktop/gui/tests/theme/fake_theme_window.hpp"
#include "desktop/gui/theme/theme_controller.hpp"
#include "desktop/gui/theme/theme_watcher.hpp"
#include "testlib/wait/eventually.hpp"

#include <cstdlib>

namespace pennon_gui::preferences_window_xtest {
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
        upload_about_logo(*renderer, graphics->descriptors->device, graphics->descriptors->queue);
    }
    // Pixels of the last screenshot near the logo's blue (#1f4e8c).
    int logo_blue_pixels() const {
        int n = 0;
        for (std::size_t i = 0; i + 2 < shot_rgb.size(); i += 3)
            n += std::abs(shot_rgb[i] - 0x1f) < 24 && std::abs(shot_rgb[i + 1] - 0x4e) < 24 &&
                 std::abs(shot_rgb[i + 2] - 0x8c) < 24;
        return n;
    }

    // What the menus opened, drawn by the host itself in the preferences' language.
    std::optional<PreferencesDialog> dialog;
    VolumeControls volume;
    void show_dialogs() {
        volume = VolumeControls::from_preferences(*preferences);
        after_bar = [this] {
            if (theme && theme->apply_to(ImGui::GetStyle())) dark_screen = theme->theme() == Theme::Dark;
            language = preferences->language();
            const TextLookup lookup = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
                return locale::text(l, id);
            };
            const DialogUi ui{language, lookup};
            if (dialogs->preferences_dialog) {
                dialog.emplace(std::move(*dialogs->preferences_dialog));
                dialogs->preferences_dialog.reset();
            }
            if (dialog && !dialog->show(ui)) dialog.reset();
            if (dialogs->about_visible && !show_about_dialog(ui)) dialogs->about_visible = false;
            if (dialogs->volume_controls_visible && !volume.show(ui, preferences.get(), nullptr))
                dialogs->volume_controls_visible = false;
        };
    }
    bool open() const { return dialog.has_value(); }
    const PreferencesDialogState& held() const { return dialog->held(); }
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
                                  std::string_view value, int below_y = kBelowBar) {
        const auto row = find(words, label, below_y);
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
    ASSERT_TRUE(open());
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
    EXPECT_FALSE(open());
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
    EXPECT_EQ(held().language.text(), "de-DE");
    EXPECT_EQ(held().theme, pennon_desktop::ThemePreference::Dark);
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
    EXPECT_EQ(held().language.text(), "de-DE");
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
    EXPECT_FALSE(open());
    EXPECT_EQ(file(), kSaved + "max_render_rate = \"60\"\n");
}

TEST_F(PreferencesWindowHost, TheAboutAndVolumeWindowsReadTheirTitlesAndRowsInEnglishAndGerman) {
    struct Reading {
        const char* lang;
        const char* ocr;
        const char* help_menu;
        const char* about_item;
        std::vector<std::string> about;
        const char* controls_menu;
        const char* volume_item;
        std::vector<std::string> volume;
    };
    const std::vector<Reading> readings = {
        {"en_US.UTF-8",
         "eng",
         "Help",
         "About The Fraymark Engine",
         // The title bar's first word may be read with a quote before it.
         {"The Fraymark Engine", "Version", "Channel", "Build Time", "Commit Ref", "Commit Time", "Build Features",
          "Licenses"},
         "Controls",
         "Volume controls",
         {"Volume controls", "Mute", "Volume"}},
        {"de_DE.UTF-8",
         "deu",
         "Hilfe",
         "Über die Fraymark Engine",
         {"Über die Fraymark Engine", "Version", "Kanal", "Erstellungszeit", "Commit-Referenz", "Commit-Zeit",
          "Build-Funktionen", "Lizenzen"},
         "Steuerung",
         "Lautstärkeregler",
         {"Lautstärkeregler", "Stumm", "Lautstärke"}},
    };
    for (const auto& r : readings) {
        SCOPED_TRACE(r.lang);
        ScopedLanguage scoped(r.lang);
        write_preferences("");
        show_dialogs();
        ocr_languages = r.ocr;
        open_menu(r.help_menu);
        // The item's first word may be read with a quote before it.
        click(r.about_item + std::string_view(r.about_item).find(' ') + 1, kBelowBar);
        point_at(2, kHeight - 2);
        auto words = read_screen();
        EXPECT_TRUE(dialogs->about_visible);
        // The logo shows: its badge alone is some 85 by 75 pixels of blue at half size.
        EXPECT_GT(logo_blue_pixels(), 3000);
        EXPECT_TRUE(in_order(words, r.about, kBelowBar)) << all_text(words);
        EXPECT_TRUE(reads_on_its_line(words, r.about[1], "0.7.1")) << all_text(words);
        dialogs->about_visible = false;

        open_menu(r.controls_menu);
        click(r.volume_item, kBelowBar);
        point_at(2, kHeight - 2);
        words = read_screen();
        EXPECT_TRUE(in_order(words, r.volume, kBelowBar)) << all_text(words);
        const auto mute = find(words, r.volume[1], kBelowBar);
        ASSERT_TRUE(mute) << all_text(words);
        EXPECT_TRUE(reads_on_its_line(words, r.volume[2], "100", mute->top)) << all_text(words);
        // Mute, clicked where it is read, is kept at once.
        click(r.volume[1], kBelowBar);
        EXPECT_TRUE(volume.muted);
        EXPECT_EQ(file(), "mute = true\n");
        dialogs->volume_controls_visible = false;
    }
}

}  // namespace
}  // namespace pennon_gui::preferences_window_xtest
