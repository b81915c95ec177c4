// The preferences window in headless GUI frames: its widgets found and
// clicked as a pointer would, Save's edit of "preferences.toml" read back,
// the rows the command line fixed, a Save whose write fails, and Clear.
#include "desktop/gui/dialogs/preferences_dialog.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/dialogs/widget_scan.hpp"
#include "desktop/gui/tests/theme/fake_theme_window.hpp"
#include "desktop/gui/theme/theme_controller.hpp"
#include "desktop/gui/theme/theme_watcher.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace pennon_gui::preferences_dialog_test {
namespace {

using pennon_desktop::LanguageIdentifier;
using testing::FoundItem;
using testing::GuiFrames;
using testing::WidgetScan;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The lines of `after` that are not in `before`, where every line of
// `before` is kept in order; nullopt when one of them went or moved.
std::optional<std::vector<std::string>> added_lines(const std::string& before, const std::string& after) {
    const auto old = lines_of(before), now = lines_of(after);
    std::vector<std::string> added;
    std::size_t i = 0;
    for (const auto& line : now) {
        if (i < old.size() && line == old[i]) ++i;
        else added.push_back(line);
    }
    if (i != old.size()) return std::nullopt;
    return added;
}

// The widgets of the grid, top to bottom, when no row is locked.
enum Row : std::size_t {
    GraphicsBackend,
    Power,
    RenderRate,
    OpenUrl,
    Ime,
    Language,
    Theme,
    OutputDevice,
    OpenH264,
    ShowLicense,
    LogName,
    Storage,
    RecentLimit,
    RecentClear,
    Save,
    RowCount
};

struct PreferencesRig {
    testlib::TempFolder dir{"prefs-dialog"};
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences;
    std::optional<PreferencesDialog> dialog;
    GuiFrames frames;
    bool open = true;
    WidgetScan scan{frames, [this] { draw(); }};

    explicit PreferencesRig(const std::string& preferences_toml, pennon_desktop::Opt opt = {},
                            const std::string& recents_toml = "",
                            const std::function<void(PreferencesDialogState&)>& adjust = {}) {
        std::ofstream(dir.path / "preferences.toml") << preferences_toml;
        std::ofstream(dir.path / "recents.toml") << recents_toml;
        opt.config = dir.path;
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        EXPECT_TRUE(loaded);
        preferences = std::make_shared<const pennon_desktop::GlobalPreferences>(std::move(*loaded));
        Dialogs dialogs(preferences, pennon_desktop::EventLoopProxy(std::make_shared<pennon_desktop::EventQueue>()),
                        std::nullopt);
        auto state = preferences_dialog_state(dialogs);
        if (adjust) adjust(state);
        dialog.emplace(std::move(state));
        scan.frame();
        scan.frame();
    }
    void draw() {
        if (!dialog || !open) return;
        const LanguageIdentifier language = preferences->language();
        const TextLookup lookup = [](const LanguageIdentifier& l, std::string_view id) { return locale::text(l, id); };
        open = dialog->show(DialogUi{language, lookup});
    }
    std::vector<FoundItem> widgets() { return scan.items_of("###preferences"); }
    std::string file() const { return read_file(dir.path / "preferences.toml"); }
};

const std::string kSaved =
    "# the user's own notes\n"
    "volume = 0.5   # half\n"
    "recent_limit = 7\n"
    "\n"
    "[log]\n"
    "filename_pattern = \"single_file\"  # one file\n";

TEST(PreferencesDialog, DeutschAndDarkSavedChangeOnlyTheirKeysAndTheNextFrameIsGermanAndDark) {
    PreferencesRig rig(kSaved);
    auto window = std::make_shared<testing::FakeThemeWindow>();
    ThemeController controller(window);
    auto watcher = controller.start_theme_preference_watcher(rig.preferences->theme_sender());

    auto w = rig.widgets();
    ASSERT_EQ(w.size(), RowCount);
    // The languages are sorted by identifier: ar, bs, ca, cs, then de-DE.
    ASSERT_TRUE(rig.scan.choose(w[Language].centre(), 4));
    EXPECT_EQ(rig.dialog->held().language.text(), "de-DE") << rig.scan.last_entries;
    ASSERT_TRUE(rig.scan.choose(w[Theme].centre(), 2));
    EXPECT_EQ(rig.dialog->held().theme, pennon_desktop::ThemePreference::Dark);
    // Nothing is written before Save.
    EXPECT_EQ(rig.file(), kSaved);
    EXPECT_EQ(rig.preferences->language().text(), "en-US");

    rig.scan.click(w[Save].centre());
    EXPECT_FALSE(rig.open);
    const auto added = added_lines(kSaved, rig.file());
    ASSERT_TRUE(added) << rig.file();
    EXPECT_EQ(*added, (std::vector<std::string>{"language = \"de-DE\"", "theme = \"dark\""})) << rig.file();

    // The next frame takes its language from the preferences and its look
    // from the theme controller.
    EXPECT_EQ(rig.preferences->language().text(), "de-DE");
    EXPECT_EQ(locale::text(rig.preferences->language(), "preferences-dialog"), "Einstellungen der Fraymark Engine");
    ASSERT_TRUE(pennon_testlib::eventually([&] { return watcher->applied() == 1; }));
    ImGuiStyle style;
    EXPECT_TRUE(controller.apply_to(style));
    ImGuiStyle dark;
    ImGui::StyleColorsDark(&dark);
    EXPECT_EQ(style.Colors[ImGuiCol_WindowBg].x, dark.Colors[ImGuiCol_WindowBg].x);
}

TEST(PreferencesDialog, ARowTheCommandLineFixedIsALockedLabelAndNeverWritten) {
    pennon_desktop::Opt opt;
    opt.power = pennon_desktop::PowerPreference::Low;
    PreferencesRig rig(kSaved, opt);
    auto w = rig.widgets();
    // The power row has no drop-down: one widget fewer.
    ASSERT_EQ(w.size(), RowCount - 1);
    // Hovering its value shows the locked text.
    const ImVec2 value(w[GraphicsBackend].min.x + 4, (w[GraphicsBackend].max.y + w[Power].min.y) / 2);
    rig.scan.move(value);
    rig.scan.frame();
    const auto tip = testing::window_rect("##Tooltip_00");
    ASSERT_TRUE(tip);
    const float text = ImGui::CalcTextSize("Read-Only (Set by CLI)").x;
    EXPECT_NEAR(tip->max.x - tip->min.x, text + 2 * ImGui::GetStyle().WindowPadding.x, 2.0f);

    // A change elsewhere and Save: the power key stays out of the file.
    ASSERT_TRUE(rig.scan.choose(w[Power].centre(), 1));  // the render rate, now the second widget
    rig.scan.click(rig.widgets()[Save - 1].centre());
    EXPECT_FALSE(rig.open);
    const auto added = added_lines(kSaved, rig.file());
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, (std::vector<std::string>{"max_render_rate = \"60\""}));
    EXPECT_EQ(rig.preferences->graphics_power_preference(), pennon_desktop::PowerPreference::Low);
}

TEST(PreferencesDialog, ChoosingTheDefaultsRemovesTheirKeysAndASaveWithoutChangesWritesNothing) {
    const std::string saved =
        "max_render_rate = \"120\"\nopen_url_mode = \"deny\"\ntheme = \"light\"\noutput_device = \"Gone\"\n"
        "keep = 1\n\n[ime]\nenabled = true\n";
    {
        PreferencesRig rig(saved);
        rig.scan.click(rig.widgets()[Save].centre());
        EXPECT_FALSE(rig.open);
        EXPECT_EQ(rig.file(), saved);
    }
    PreferencesRig rig(saved);
    // The rows above the notes below the grid keep their places.
    const auto w = rig.widgets();
    ASSERT_EQ(w.size(), RowCount);
    for (const Row row : {RenderRate, OpenUrl, Theme, Ime, OutputDevice}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(rig.scan.choose(w[row].centre(), 0));
    }
    // A value changed and set back is written too: the storage row, Memory then Disk.
    for (const std::size_t entry : {1u, 0u}) ASSERT_TRUE(rig.scan.choose(w[Storage].centre(), entry));
    rig.scan.click(rig.widgets()[Save].centre());
    EXPECT_FALSE(rig.open);
    const auto file = rig.file();
    for (const char* gone : {"max_render_rate", "open_url_mode", "theme", "output_device", "enabled"})
        EXPECT_EQ(file.find(gone), std::string::npos) << gone << " in:\n" << file;
    EXPECT_NE(file.find("keep = 1"), std::string::npos) << file;
    EXPECT_NE(file.find("backend = \"disk\""), std::string::npos) << file;
}

TEST(PreferencesDialog, ASaveWhoseWriteFailsStaysOpenWithTheErrorAndKeepsTheFilesValues) {
    PreferencesRig rig(kSaved);
    ASSERT_TRUE(rig.scan.choose(rig.widgets()[Language].centre(), 4));
    // A folder in the file's place, not empty, takes no rename over it.
    const auto path = rig.dir.path / "preferences.toml";
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    std::ofstream(path / "inside") << "x";

    rig.scan.click(rig.widgets()[Save].centre());
    EXPECT_TRUE(rig.open);
    ASSERT_TRUE(rig.dialog->save_error());
    EXPECT_EQ(*rig.dialog->save_error(), "Could not save preferences: Could not write preferences to disk");
    // The choice is still the dialog's, and nothing unsaved is in force.
    EXPECT_EQ(rig.dialog->held().language.text(), "de-DE");
    EXPECT_EQ(rig.preferences->language().text(), "en-US");
    // The error is a line of the window: one more row than before.
    const auto w = rig.widgets();
    ASSERT_EQ(w.size(), RowCount);

    // Once the file can be written, Save writes the same choice.
    std::filesystem::remove_all(path);
    std::ofstream(path) << kSaved;
    rig.scan.click(w[Save].centre());
    EXPECT_FALSE(rig.open);
    EXPECT_EQ(*added_lines(kSaved, rig.file()), (std::vector<std::string>{"language = \"de-DE\""}));
    EXPECT_EQ(rig.preferences->language().text(), "de-DE");
}

TEST(PreferencesDialog, TheRestartNoteFollowsTheStorageChoiceAndShowLicenseOpensTheLicenceWindow) {
    PreferencesRig rig(kSaved);
    const auto w = rig.widgets();
    ASSERT_EQ(w.size(), RowCount);
    const auto height = [&] {
        rig.scan.frame();
        rig.scan.frame();
        const auto r = testing::window_rect("###preferences");
        return r ? r->max.y - r->min.y : 0.0f;
    };
    const float plain = height();
    ASSERT_TRUE(rig.scan.choose(w[Storage].centre(), 1));
    // One line more: the note, above Save.
    EXPECT_NEAR(height() - plain, ImGui::GetTextLineHeightWithSpacing(), 1.0f);
    ASSERT_TRUE(rig.scan.choose(w[Storage].centre(), 0));
    EXPECT_EQ(height(), plain);

    rig.scan.click(w[ShowLicense].centre());
    rig.scan.frame();
    const auto license = testing::window_rect("###openh264-license");
    ASSERT_TRUE(license);
    const float width = license->max.x - license->min.x, high = license->max.y - license->min.y;
    EXPECT_GE(width, 0.8f * rig.frames.width);
    EXPECT_LE(width, 0.9f * rig.frames.width);
    EXPECT_GE(high, 0.8f * rig.frames.height);
    EXPECT_LE(high, 0.9f * rig.frames.height);
    EXPECT_TRUE(rig.open);
}

TEST(PreferencesDialog, TheGraphicsDropDownOffersDefaultAndOnlyTheApisWithAnAdapter) {
    using pennon_webgpu::Api;
    for (const auto& [apis, entries] : {std::pair{pennon_webgpu::api_bit(Api::Metal), 2u},
                                        {pennon_webgpu::api_bit(Api::Vulkan) | pennon_webgpu::api_bit(Api::Gl), 3u},
                                        {pennon_webgpu::ApiSet{0}, 1u}}) {
        SCOPED_TRACE(apis);
        PreferencesRig rig(kSaved, {}, "", [&](PreferencesDialogState& s) { s.available_apis = apis; });
        const auto w = rig.widgets();
        ASSERT_EQ(w.size(), RowCount);
        // The last entry chosen: the last API offered, or Default alone.
        ASSERT_TRUE(rig.scan.choose(w[GraphicsBackend].centre(), entries - 1));
        EXPECT_EQ(rig.scan.last_entries, entries);
        const auto chosen = rig.dialog->held().graphics_backend;
        EXPECT_EQ(chosen, entries == 2u   ? pennon_desktop::GraphicsBackend::Metal
                          : entries == 3u ? pennon_desktop::GraphicsBackend::Gl
                                          : pennon_desktop::GraphicsBackend::Default);
    }
}

TEST(PreferencesDialog, ClearEmptiesTheRecentsAtOnceEvenWhenTheWindowIsThenClosed) {
    const std::string recents =
        "# recents\nkeep = true\n\n[[recent]]\nurl = \"https://example.org/a.swf\"\nname = \"A\"\n\n"
        "[[recent]]\nurl = \"https://example.org/b.swf\"\nname = \"B\"\n";
    PreferencesRig rig(kSaved, {}, recents);
    rig.scan.click(rig.widgets()[RecentClear].centre());
    EXPECT_TRUE(rig.open);
    const auto file = read_file(rig.dir.path / "recents.toml");
    EXPECT_EQ(file.find("[[recent]]"), std::string::npos) << file;
    EXPECT_NE(file.find("keep = true"), std::string::npos) << file;
    std::size_t left = 99;
    rig.preferences->with_recents([&](const pennon_desktop::BookmarkList& list) { left = list.size(); });
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(rig.file(), kSaved);
}

}  // namespace
}  // namespace pennon_gui::preferences_dialog_test
