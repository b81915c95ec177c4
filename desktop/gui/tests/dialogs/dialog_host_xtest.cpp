// The dialog container in the GUI test host: a real player's window on the
// virtual screen, a movie's network question and a message read back with
// OCR and answered with xdotool's clicks, in US English and, with LANG set
// to German, in German.
#include "base/oneshot.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pennon_gui::dialog_host_xtest {
namespace {

namespace host = pennon_desktop::host;
using testing::OcrWord;

// The texts the test reads, in the language the run shows.
struct Texts {
    const char* ocr;
    const char* network_title;
    const char* network_message;
    const char* allow;
    const char* cancel;
    const char* message_title;
    const char* message;
    std::vector<const char*> absent;  // the other language's words
};
const Texts kEnglish{"eng",
                     "Requesting Network Access",
                     "The current movie is attempting to connect",
                     "Allow",
                     "Cancel",
                     "Movie Failed to Load",
                     "Failed to open or download this movie.",
                     {"Netzwerkzugriff", "Abbrechen"}};
const Texts kGerman{"deu",
                    "Netzwerkzugriff angefordert",
                    "Der aktuelle Film versucht",
                    "Erlauben",
                    "Abbrechen",
                    "Film konnte nicht geladen werden",
                    "Dieser Film konnte nicht geöffnet oder heruntergeladen werden.",
                    {"Requesting", "Cancel", "Allow"}};

// The locale variables for the run, put back afterwards.
struct LocaleEnvironment {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    explicit LocaleEnvironment(const char* lang) {
        for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(var);
            saved.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(var);
        }
        ::setenv("LANG", lang, 1);
    }
    ~LocaleEnvironment() {
        for (const auto& [var, value] : saved)
            if (value) ::setenv(var.c_str(), value->c_str(), 1);
            else ::unsetenv(var.c_str());
    }
};

struct DialogHost : testing::MenuHost {
    TextLookup text = [](const pennon_desktop::LanguageIdentifier& l, std::string_view id) {
        return locale::text(l, id);
    };

    // The preferences with the language LANG gives, the dialogs drawn after the bar.
    void start(const char* lang) {
        {
            LocaleEnvironment env(lang);
            write_preferences("");
        }
        open_movie();
        // Light buttons, as the host's other colours: their text stays black for the reader.
        auto& colors = ImGui::GetStyle().Colors;
        for (const int c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
            colors[c] = ImVec4(0.88f, 0.92f, 1.0f, 1.0f);
        after_bar = [this] {
            const DialogUi ui{language, text};
            dialogs->show(ui, movie ? &movie->player() : nullptr);
        };
    }

    // Reads until the phrase shows (a new window sizes itself in its first frames).
    std::vector<OcrWord> read_until(std::string_view phrase) {
        std::vector<OcrWord> words;
        for (int i = 0; i < 5; ++i) {
            words = read_screen();
            if (find(words, phrase)) break;
        }
        return words;
    }

    void network_question_then_message(const Texts& t) {
        ocr_languages = t.ocr;
        auto [tx, rx] = pennon::oneshot<host::Answer>();
        dialogs->open_dialog(host::NetworkAccessRequest{std::move(tx), "games.example.com", 1935});
        auto words = read_until(t.network_title);
        EXPECT_TRUE(find(words, t.network_title)) << all_text(words);
        EXPECT_TRUE(find(words, t.network_message)) << all_text(words);
        for (const char* other : t.absent) EXPECT_FALSE(find(words, other)) << other;
        const auto host_line = find(words, "games.example.com");
        ASSERT_TRUE(host_line) << all_text(words);
        // The question's own text says allow too: the buttons are below the host.
        EXPECT_TRUE(find(words, t.cancel, host_line->top)) << all_text(words);
        click(t.allow, host_line->top);
        auto answer = rx.poll(pennon::Waker());
        ASSERT_TRUE(answer.is_ready()) << "the click gave no answer";
        auto got = answer.take();
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, host::Answer::Allow);
        words = read_screen();
        EXPECT_FALSE(find(words, t.network_title)) << all_text(words);

        dialogs->open_dialog(
            host::MessageRequest{host::DialogText::id("message-dialog-root-movie-load-error-title"),
                                 host::DialogText::id("message-dialog-root-movie-load-error-description")});
        words = read_until(t.message_title);
        EXPECT_TRUE(find(words, t.message_title)) << all_text(words);
        EXPECT_TRUE(find(words, t.message)) << all_text(words);
        click("OK");
        EXPECT_FALSE(dialogs->message_dialog);
        words = read_screen();
        EXPECT_FALSE(find(words, t.message_title)) << all_text(words);
    }
};

TEST_F(DialogHost, NetworkQuestionAndMessageInEnglish) {
    start("en_US.UTF-8");
    ASSERT_EQ(language.text(), "en-US");
    network_question_then_message(kEnglish);
}

TEST_F(DialogHost, NetworkQuestionAndMessageUnderAGermanLang) {
    start("de_DE.UTF-8");
    ASSERT_EQ(language.text(), "de-DE");
    network_question_then_message(kGerman);
}

}  // namespace
}  // namespace pennon_gui::dialog_host_xtest
