// The report dialog in the GUI test host's real window, read back by OCR in
// US English and German: its form, "What's sent" filled by the real preview
// job, and after Send to a loopback report service the sent line with the
// service's number.
#include "desktop/gui/dialogs/report_dialog.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"
#include "desktop/reports/tests/loopback_server.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace pennon_gui::testing::report_dialog_xtest {
namespace {

namespace reportnow = pennon_reports::reportnow;

struct Texts {
    const char* preferences;
    const char* ocr;
    const char* title;
    const char* reason;
    const char* whats_sent;
    const char* send;
    const char* sent;
    const char* close;
    const char* cancel;
};

struct ReportDialogHost : MenuHost {
    testlib::TempFolder data{"report-host"};
    pennon_reports::testing::LoopbackServer server;
    TextLookup lookup = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
        return locale::text(l, id);
    };
    std::optional<DialogUi> ui;
    std::optional<ReportDialog> dialog;
    bool open = true;

    void open_dialog(const Texts& texts) {
        write_preferences(texts.preferences);
        ocr_languages = texts.ocr;
        ::setenv("XDG_DATA_HOME", data.path.c_str(), 1);
        ASSERT_TRUE(reportnow::use_test_endpoint(server.base()));
        server.answer({201, "Created", R"({"id":"1234"})"});
        // Light buttons: their words stay black on white for the reading.
        auto& colors = ImGui::GetStyle().Colors;
        for (const int c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
            colors[c] = ImVec4(0.88f, 0.92f, 1.0f, 1.0f);
        ui.emplace(DialogUi{language, lookup});
        dialog.emplace(ReportDialog::standard_jobs({}));
        after_bar = [this] {
            if (open && dialog) open = dialog->show(*ui);
        };
        // The window's first click may only give it the focus.
        ASSERT_NO_FATAL_FAILURE(click_at(kWidth - 2, kHeight - 2));
    }
    void scroll_down() {
        (void)run_command("xdotool mousemove " + std::to_string(kWidth / 2) + " " + std::to_string(kHeight / 2) +
                          " click --repeat 6 5");
        frames(5);
    }
    // The screen's words once `phrase` is read, scrolling the dialog down if needed.
    std::vector<OcrWord> read_until(std::string_view phrase) {
        std::vector<OcrWord> words;
        for (int attempt = 0; attempt < 20; ++attempt) {
            words = read_screen();
            if (find(words, phrase)) return words;
            if (attempt % 4 == 3) scroll_down();
            frames(5);
        }
        return words;
    }
    // The lowest reading of `phrase`: a button below a text that names it,
    // the header below a label OCR may take for it ("What went" for "What's sent").
    std::optional<OcrWord> find_last(const std::vector<OcrWord>& words, std::string_view phrase) {
        std::optional<OcrWord> last;
        for (auto w = find(words, phrase); w; w = find(words, phrase, w->top)) last = w;
        return last;
    }

    void click_last(std::string_view phrase) {
        const auto words = read_screen();
        const auto w = find_last(words, phrase);
        ASSERT_TRUE(w) << phrase << " in: " << all_text(words);
        click_at(w->cx(), w->cy());
    }

    void run(const Texts& t) {
        open_dialog(t);
        auto words = read_until(t.title);
        ASSERT_TRUE(find(words, t.title)) << all_text(words);
        EXPECT_TRUE(in_order(words, {t.title, t.reason, "Game won't start"}, -1)) << all_text(words);
        EXPECT_TRUE(server.received().empty());

        // What's sent: the body's members as the preview job built them.
        ASSERT_NO_FATAL_FAILURE(click_last(t.whats_sent));
        words = read_until("categoryID");
        ASSERT_TRUE(in_order(words, {t.whats_sent, "appID", "categoryID"}, -1)) << all_text(words);
        EXPECT_TRUE(server.received().empty()) << "nothing is sent before Send";
        ASSERT_NO_FATAL_FAILURE(click_last(t.whats_sent));

        // The buttons are below the note, which names Send too.
        scroll_down();
        scroll_down();
        words = read_screen();
        const auto send = find_last(words, t.send);
        ASSERT_TRUE(send) << all_text(words);
        ASSERT_NO_FATAL_FAILURE(click_at(send->cx(), send->cy()));
        for (int i = 0; i < 3000 && !dialog->sent(); ++i) frame();
        ASSERT_TRUE(dialog->sent()) << dialog->status().value_or("");
        words = read_until("1234");
        EXPECT_TRUE(find(words, t.sent)) << all_text(words);
        EXPECT_TRUE(find(words, "1234")) << all_text(words);
        EXPECT_TRUE(find(words, t.close)) << all_text(words);
        // Only Close is left of the buttons.
        EXPECT_FALSE(find(words, t.cancel)) << all_text(words);

        const auto got = server.received();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(nlohmann::json::parse(got[0].body)["problemName"], "Game won't start");
        const auto close = find_last(words, t.close);
        ASSERT_TRUE(close);
        ASSERT_NO_FATAL_FAILURE(click_at(close->cx(), close->cy()));
        EXPECT_FALSE(open);
        ::unsetenv("XDG_DATA_HOME");
    }
};

TEST_F(ReportDialogHost, ReportsInUsEnglish) {
    run({"", "eng", "Report a problem", "What went wrong?", "What's sent", "Send", "Report sent. Thank you!", "Close",
         "Cancel"});
}

TEST_F(ReportDialogHost, ReportsInGerman) {
    run({"language = \"de-DE\"\n", "deu", "Ein Problem melden", "Was ist schiefgelaufen?", "Was gesendet wird",
         "Senden", "Bericht gesendet. Danke!", "Schließen", "Abbrechen"});
}

}  // namespace
}  // namespace pennon_gui::testing::report_dialog_xtest
