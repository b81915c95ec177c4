// The bookmark, export and select-path dialogs in the GUI test host: opened
// from the menu bar or by their requests, read back with OCR and used with
// xdotool's clicks, in US English and, with LANG set to German, in German.
#include "base/oneshot.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pennon_gui::book_dialogs_host_xtest {
namespace {

namespace fs = std::filesystem;
namespace host = pennon_desktop::host;
using testing::OcrWord;

// Walks the bookmark, export and select-path dialogs as a user would, once for each language.
// start() must come first: it writes the preferences under the chosen LANG and hooks the dialogs
// into the host's frames. bookmarks() and export_and_select() then take a table of the expected
// texts, so the same steps serve both languages. Checks go by the words read from the screen, by
// the dialogs' own state and by the bookmarks file on disk.
constexpr int kBookHostBelowBar = 30;

// Filled by position, and every member is a const char*, so two strings in the wrong order still
// compile. A new member needs its text at the same place in both tables. The first one goes to
// ocr_languages and selects the language OCR reads in.
struct BookHostTexts {
    const char* ocr;
    const char* bookmarks_menu;
    const char* manage_item;
    const char* add_item;
    const char* manage_title;
    const char* not_selected;
    const char* location;
    const char* add_title;
    const char* save;
    const char* export_title;
    const char* bundle_name;
    const char* select_title;
    const char* select;
};
const BookHostTexts kBookHostEnglish{"eng",
                                     "Bookmarks",
                                     "Manage Bookmarks",
                                     "Add",
                                     "Manage Bookmarks",
                                     "Nothing to show",
                                     "Location",
                                     "Add Bookmark",
                                     "Save",
                                     "Export Fraymark Engine Bundle",
                                     "Bundle name:",
                                     "Select Root Movie",
                                     "Select"};
const BookHostTexts kBookHostGerman{"deu",
                                    "Lesezeichen",
                                    "Lesezeichen verwalten",
                                    "Hinzufügen",
                                    "Lesezeichen verwalten",
                                    "Nichts ausgewählt",
                                    "Adresse",
                                    "Lesezeichen hinzufügen",
                                    "Speichern",
                                    "Fraymark-Engine-Paket exportieren",
                                    "Paketname:",
                                    "Hauptfilm auswählen",
                                    "Auswählen"};

// Compared byte for byte, comment line included. It ends in a newline, so an added entry starts
// directly on the next line.
constexpr std::string_view kHostBookmarks = R"(# two games
[[bookmark]]
url = "https://example.org/alpha.swf"
name = "Alpha"

[[bookmark]]
url = "https://example.org/gamma.swf"
name = "Gamma"
)";

// LANG alone for the run's preferences, the others put back afterwards.
struct BookHostLocale {
    // An empty optional marks a variable that was not set, which the destructor unsets again
    // instead of setting it to an empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    explicit BookHostLocale(const char* lang) {
        // The first three take precedence over LANG in the usual locale lookup, so one left set
        // could decide the language instead.
        for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(var);
            // Copied before unsetenv, which may invalidate the pointer getenv returned.
            saved.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(var);
        }
        ::setenv("LANG", lang, 1);
    }
    ~BookHostLocale() {
        for (const auto& [var, value] : saved)
            if (value) ::setenv(var.c_str(), value->c_str(), 1);
            else ::unsetenv(var.c_str());
    }
};

struct BookDialogHost : testing::MenuHost {
    TextLookup text = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
        return locale::text(l, id);
    };

    void start(const char* lang) {
        {
            // Lives only while the preferences are written; the closing brace puts the environment
            // back before any dialog is shown.
            BookHostLocale env(lang);
            write_preferences("", "", std::string(kHostBookmarks));
        }
        auto& colors = ImGui::GetStyle().Colors;
        // One pale colour for all three states, so a button under the pointer looks the same to
        // OCR as one at rest.
        for (const int c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
            colors[c] = ImVec4(0.88f, 0.92f, 1.0f, 1.0f);
        // Builds the DialogUi anew at each call, so it takes the fixture's current language and
        // text.
        after_bar = [this] {
            const DialogUi ui{language, text};
            dialogs->show(ui, nullptr);
        };
    }
    // Reads the screen up to five times and stops once the phrase is found. The last words come
    // back either way, so a caller still has to check for the phrase and can print what was read
    // instead.
    std::vector<OcrWord> read_until(std::string_view phrase) {
        std::vector<OcrWord> words;
        for (int i = 0; i < 5; ++i) {
            words = read_screen();
            if (find(words, phrase)) break;
        }
        return words;
    }
    std::string bookmarks_file() const { return testlib::read_file(dir.path / "bookmarks.toml"); }

    // A failed ASSERT here leaves only this function, so the test goes on to its next step.
    void bookmarks(const BookHostTexts& t) {
        ocr_languages = t.ocr;
        open_menu(t.bookmarks_menu);
        click(t.manage_item, kBookHostBelowBar);
        ASSERT_TRUE(dialogs->bookmarks_dialog);
        auto words = read_until(t.not_selected);
        EXPECT_TRUE(find(words, t.manage_title)) << all_text(words);
        EXPECT_TRUE(find(words, t.not_selected)) << all_text(words);
        EXPECT_TRUE(find(words, "Gamma")) << all_text(words);
        EXPECT_TRUE(find(words, "https://example.org/gamma.swf")) << all_text(words);

        click("Gamma");
        ASSERT_TRUE(dialogs->bookmarks_dialog && dialogs->bookmarks_dialog->selection());
        // Counted from zero: Alpha is 0, Gamma is 1.
        EXPECT_EQ(dialogs->bookmarks_dialog->selection()->index, 1u);
        words = read_screen();
        EXPECT_FALSE(find(words, t.not_selected)) << all_text(words);
        EXPECT_TRUE(find(words, t.location)) << all_text(words);
        dialogs->bookmarks_dialog.reset();
        // Opening the dialog and selecting an entry must leave the file untouched.
        EXPECT_EQ(bookmarks_file(), kHostBookmarks);

        // Gives the Add item a movie to bookmark. The saved name is expected to be the last part
        // of its path, Beta.swf.
        bar->current_movie = MenuBar::CurrentMovie{
            pennon_frontend::ContentDescriptor{*pennon_url::Url::parse("https://example.org/games/Beta.swf"), {}}, {}};
        open_menu(t.bookmarks_menu);
        click(t.add_item, kBookHostBelowBar);
        words = read_until(t.add_title);
        EXPECT_TRUE(find(words, t.add_title)) << all_text(words);
        // The title's top is passed as the height for the click, or -1 when the title was not
        // read, which the check above has already reported.
        click(t.save, find(words, t.add_title) ? find(words, t.add_title)->top : -1);
        EXPECT_FALSE(dialogs->add_bookmark_dialog);
        // The new entry is appended and the old text kept as it was, with its comment line.
        EXPECT_EQ(bookmarks_file(), std::string(kHostBookmarks) +
                                        "[[bookmark]]\nurl = "
                                        "\"https://example.org/games/Beta.swf\"\nname = "
                                        "\"Beta.swf\"\n");
    }

    void export_and_select(const BookHostTexts& t) {
        ocr_languages = t.ocr;
        dialogs->open_dialog(host::ExportBundle{{}, *pennon_url::Url::parse("https://example.org/g/Delta.swf"), {}});
        auto words = read_until(t.export_title);
        EXPECT_TRUE(find(words, t.export_title)) << all_text(words);
        EXPECT_TRUE(find(words, t.bundle_name)) << all_text(words);
        EXPECT_TRUE(find(words, "Delta")) << all_text(words);
        // Closed before the next request, so its words are not on the screen with those of the
        // select dialog.
        dialogs->export_bundle_dialog.reset();

        const fs::path games = dir.path / "games";
        fs::create_directories(games / "more");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the dialog opens. Three bytes of signature are enough here, as the test never
        // plays it.
        std::ofstream(games / "first.swf") << "FWS";
        std::ofstream(games / "more" / "second.swf") << "FWS";
        // The dialog gets the sending half and the test keeps the receiving one, where the chosen
        // path arrives.
        auto [reply, answer] = pennon::oneshot<std::optional<fs::path>>();
        dialogs->open_dialog(host::SelectPathRequest{
            std::move(reply), games, host::DialogText::id("file-picker-select-root-movie-title"),
            host::DialogText::id("file-picker-select-root-movie-select"),
            host::DialogText::id("file-picker-select-root-movie-message"), "swf"});
        words = read_until(t.select_title);
        const auto title = find(words, t.select_title);
        ASSERT_TRUE(title) << all_text(words);
        // Files in subfolders are listed by their path from the root folder, here games.
        click("more/second.swf", title->top);
        // The title also contains the button's word, as in "Select Root Movie" and "Select", so
        // the height passed is 40 pixels under the title's top.
        click(t.select, title->top + 40);
        // Polled once without waiting, so the click itself must already have delivered the answer.
        auto got = answer.poll(pennon::Waker());
        ASSERT_TRUE(got.is_ready()) << "the click gave no answer";
        auto chosen = got.take();
        // Two layers: the outer one tells whether a reply came, the inner one whether it holds a
        // path.
        ASSERT_TRUE(chosen && *chosen);
        EXPECT_EQ(**chosen, games / "more" / "second.swf");
        EXPECT_FALSE(dialogs->select_path_dialog);
    }
};

TEST_F(BookDialogHost, BookmarksExportAndSelectPathInEnglish) {
    start("en_US.UTF-8");
    ASSERT_EQ(language.text(), "en-US");
    bookmarks(kBookHostEnglish);
    export_and_select(kBookHostEnglish);
}

TEST_F(BookDialogHost, BookmarksExportAndSelectPathUnderAGermanLang) {
    start("de_DE.UTF-8");
    // Ends the test here if de_DE.UTF-8 did not become de-DE, before German texts are looked for
    // on a screen in another language.
    ASSERT_EQ(language.text(), "de-DE");
    bookmarks(kBookHostGerman);
    export_and_select(kBookHostGerman);
}

}  // namespace
}  // namespace pennon_gui::book_dialogs_host_xtest
