// The open dialog in the GUI test host's real window, read back by OCR in US
// English and German: its title, sections and player rows with a set option
// showing its value, and Start sending the movie to open.
#include "desktop/gui/dialogs/open_dialog.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"

namespace pennon_gui::testing::open_dialog_xtest {
namespace {

// Draws the open dialog over the GUI test host's menu bar and checks it by reading the screen,
// once per language. Each test passes run() a set of preferences, an OCR language and the texts
// expected on screen. run() installs the dialog as the host's after_bar step, opens the player
// section, compares positions of the words read, then presses Start. The posted event and the
// mailbox must both show the request, and the quality set at the beginning must arrive in it.
struct OpenTexts {
    const char* preferences;
    const char* ocr;
    const char* title;
    const char* network;
    const char* player;
    const char* parameters;
    const char* start;
    const char* duration;
    const char* quality;
    const char* best;
    const char* force;
};

// open keeps the last result of show(). Once that is false the dialog is no longer drawn, though
// the object stays in place until the fixture goes.
struct OpenDialogHost : MenuHost {
    TextLookup lookup = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
        return locale::text(l, id);
    };
    std::optional<DialogUi> ui;
    std::optional<OpenDialog> dialog;
    bool open = true;

    void run(const OpenTexts& t) {
        write_preferences(t.preferences);
        ocr_languages = t.ocr;
        // Idle, hovered and active states get the same pale colour, so the background behind a
        // label does not change with the pointer before the screen is read.
        auto& colors = ImGui::GetStyle().Colors;
        for (const int c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive, ImGuiCol_FrameBg,
                            ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
            colors[c] = ImVec4(0.88f, 0.92f, 1.0f, 1.0f);
        ui.emplace(DialogUi{language, lookup});
        pennon_player::LaunchOptions options;
        options.player.quality = pennon_core::StageQuality::Best;
        dialog.emplace(
            options,
            pennon_frontend::ContentDescriptor{*pennon_url::Url::parse("https://games.test/m.swf"), std::nullopt},
            FieldPicker{}, MenuPoster(pennon_desktop::EventLoopProxy(queue), mailbox));
        // Runs in each host frame, so position and size are set again every time and the dialog
        // cannot drift or shrink between two readings.
        after_bar = [this] {
            // Wider than its first 200 points, so that every row reads whole.
            ImGui::SetWindowPos("###open-dialog", ImVec2(10, 30));
            ImGui::SetWindowSize("###open-dialog", ImVec2(700, 440));
            if (open && dialog) open = dialog->show(*ui);
        };
        ASSERT_NO_FATAL_FAILURE(click_at(kWidth - 2, kHeight - 2));

        auto words = read_screen();
        EXPECT_TRUE(in_order(words, {t.title, t.network, t.player, t.parameters, t.start}, 20)) << all_text(words);
        ASSERT_NO_FATAL_FAILURE(click(t.player, 40));
        words = read_screen();
        // Duration and quality must now appear between the player heading and the parameters
        // heading, which shows that the click opened the section in its place.
        EXPECT_TRUE(in_order(words, {t.player, t.duration, t.quality, t.parameters}, 20)) << all_text(words);
        // The set quality shows its name on the quality row.
        const auto row = find(words, t.quality, 40);
        const auto best = find(words, t.best, 40);
        ASSERT_TRUE(row && best) << all_text(words);
        // Word centres less than 12 apart vertically count as one row, so "Best" found on another
        // row would fail here.
        EXPECT_LT(std::abs(best->cy() - row->cy()), 12) << all_text(words);
        // The alignment and scale-mode rows end in their Force boxes.
        const auto force = find(words, t.force, 40);
        ASSERT_TRUE(force) << all_text(words);
        EXPECT_TRUE(find(words, t.force, force->top)) << all_text(words);

        (void)posted();
        ASSERT_NO_FATAL_FAILURE(click(t.start, 40));
        EXPECT_FALSE(open);
        // Events from before the click were taken and dropped above, so the single event expected
        // here belongs to Start.
        const auto events = posted();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, pennon_desktop::PennonEvent::OpenContent);
        // The event carries just its kind. The movie and its options travel in the mailbox and
        // have to be taken from there.
        auto request = mailbox->take();
        ASSERT_TRUE(request && std::holds_alternative<OpenContent>(*request));
        EXPECT_EQ(std::get<OpenContent>(*request).content.url.href(), "https://games.test/m.swf");
        EXPECT_EQ(std::get<OpenContent>(*request).options->player.quality, pennon_core::StageQuality::Best);
    }
};

TEST_F(OpenDialogHost, ReadsInUsEnglish) {
    // Empty preferences name no language, and the texts expected are then the US English ones.
    run({"", "eng", "Open File or URL", "Network Settings", "Player Settings", "Movie Parameters", "Start",
         "Max Execution Duration", "Quality", "Best", "Force"});
}

TEST_F(OpenDialogHost, ReadsInGerman) {
    // The expected texts contain umlauts, as in "öffnen" and "Qualität", so the OCR language has
    // to change together with the preference.
    run({"language = \"de-DE\"\n", "deu", "Datei oder URL öffnen", "Netzwerkeinstellungen", "Player-Einstellungen",
         "Filmparameter", "Starten", "Maximale Ausführungsdauer", "Qualität", "Beste", "Erzwingen"});
}

}  // namespace
}  // namespace pennon_gui::testing::open_dialog_xtest
