// The select-path dialog over a real folder tree: the walk's order and the
// links it leaves out, the extension filter, the selection, and the one
// answer every way the dialog can end.
#include "desktop/gui/dialogs/select_path_dialog.hpp"
#include "desktop/gui/tests/dialogs/dialog_test_support.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace pennon_gui::select_path_dialog_test {
namespace {

namespace fs = std::filesystem;
using pennon_desktop::host::DialogText;
using pennon_desktop::host::SelectPathRequest;
using Answer = std::expected<std::optional<fs::path>, pennon::Canceled>;

// Creates the folders above the file first, because an ofstream makes no folders and would
// silently write nothing. The three bytes just give the file some content.
void put(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "FWS";
}

// The names mix upper and lower case, a second extension, a name that is just a dot and an
// extension, and files one and two folders deep. The links point at a folder, at a file and at a
// path that doesn't exist; of the three, the tests expect link.swf alone among the candidates.
struct Tree {
    testlib::TempFolder root{"select-path"};
    Tree() {
        for (const char* name : {"Banana.swf", "apple.swf", "cherry.txt", "UPPER.SWF", ".swf", "sub/zeta.swf",
                                 "sub/deeper/Alpha.swf", "outside/o.swf"})
            put(root.path / name);
        fs::create_directory_symlink(root.path / "outside", root.path / "linked-folder");
        fs::create_symlink(root.path / "apple.swf", root.path / "link.swf");
        fs::create_symlink(root.path / "missing.swf", root.path / "dangling.swf");
    }
};

// answer has to be declared before dialog. The constructor builds dialog from request(), which
// fills answer, and members are built in declaration order; swapped, request() would write into an
// optional that isn't constructed yet.
struct Asked {
    std::optional<pennon::Receiver<std::optional<fs::path>>> answer;
    SelectPathDialog dialog;

    Asked(const fs::path& root, std::string extension = "swf") : dialog(request(root, std::move(extension))) {}
    // Makes a new reply and receiver pair, keeps the receiver in answer and moves the reply into
    // the request. A second call replaces the receiver held so far, so a test that still wants the
    // earlier answer moves it out first.
    SelectPathRequest request(const fs::path& root, std::string extension) {
        auto [reply, receiver] = pennon::oneshot<std::optional<fs::path>>();
        answer.emplace(std::move(receiver));
        return SelectPathRequest{std::move(reply),
                                 root,
                                 DialogText::id("file-picker-select-root-movie-title"),
                                 DialogText::id("file-picker-select-root-movie-select"),
                                 DialogText::id("file-picker-select-root-movie-message"),
                                 std::move(extension)};
    }
    // The outer optional is empty while no answer has come. Inside it the expected separates an
    // answer from a canceled channel, and the innermost optional a path from no choice. So `got &&
    // *got` means an answer arrived, and `**got` is still an optional that may be empty.
    std::optional<Answer> poll() {
        auto polled = answer->poll(pennon::Waker{});
        if (!polled.is_ready()) return std::nullopt;
        return polled.take();
    }
};

std::vector<std::string> names(const std::vector<const PathCandidate*>& listed) {
    std::vector<std::string> out;
    for (const auto* c : listed) out.push_back(c->display_name);
    return out;
}

// Within a folder the files come first, sorted as if in one letter case, then its subfolders:
// sub/zeta.swf stands before sub/deeper/Alpha.swf although "deeper" sorts before "zeta".
TEST(SelectPath, FilesComeBeforeFoldersWithoutLetterCaseAndLinksToFoldersStayShut) {
    Tree tree;
    Asked asked(tree.root.path);
    std::vector<std::string> all;
    for (const auto& c : asked.dialog.candidates()) all.push_back(c.display_name);
    // "outside" is walked as a folder of its own; its link is not.
    EXPECT_EQ(all, (std::vector<std::string>{".swf", "apple.swf", "Banana.swf", "cherry.txt", "link.swf", "UPPER.SWF",
                                             "outside/o.swf", "sub/zeta.swf", "sub/deeper/Alpha.swf"}));
    // The filter takes nine candidates down to six: cherry.txt has another extension, .swf counts
    // as having none, and UPPER.SWF fails because the extension is compared with its letter case.
    EXPECT_EQ(names(asked.dialog.listed()),
              (std::vector<std::string>{"apple.swf", "Banana.swf", "link.swf", "outside/o.swf", "sub/zeta.swf",
                                        "sub/deeper/Alpha.swf"}));
    asked.dialog.show_all_files = true;
    EXPECT_EQ(asked.dialog.listed().size(), all.size());
}

TEST(SelectPath, ExtensionRules) {
    struct Case {
        const char* name;
        bool swf;
    };
    // What counts is the text after the last dot, unless that dot is the first character of the
    // name. So ".swf" has no extension, while "..swf" has one, since its last dot is the second
    // character.
    for (const Case& c : {Case{"a.swf", true}, Case{"a.SWF", false}, Case{".swf", false}, Case{"a.b.swf", true},
                          Case{"swf", false}, Case{"a.swf.txt", false}, Case{"..swf", true}})
        EXPECT_EQ(has_extension(fs::path("/x") / c.name, "swf"), c.swf) << c.name;
}

TEST(SelectPath, TheSelectionOutlivesTheFilterAndAClickAgainClearsIt) {
    Tree tree;
    Asked asked(tree.root.path);
    asked.dialog.show_all_files = true;
    asked.dialog.click(tree.root.path / "cherry.txt");
    asked.dialog.show_all_files = false;
    // The filter is back on and no longer lists cherry.txt, yet the file stays selected: filtering
    // changes what is listed, not what is chosen.
    EXPECT_EQ(asked.dialog.selected(), tree.root.path / "cherry.txt");
    asked.dialog.click(tree.root.path / "apple.swf");
    // Clicking another file replaces the selection; clicking the file already selected takes it
    // away.
    asked.dialog.click(tree.root.path / "apple.swf");
    EXPECT_FALSE(asked.dialog.selected());
}

TEST(SelectPath, EveryEndAnswersOnce) {
    Tree tree;
    {
        Asked asked(tree.root.path);
        asked.dialog.respond(tree.root.path / "apple.swf");
        // The second respond() must change nothing: the receiver still gets apple.swf from the
        // first.
        asked.dialog.respond(std::nullopt);
        auto got = asked.poll();
        ASSERT_TRUE(got && *got);
        EXPECT_EQ(**got, tree.root.path / "apple.swf");
    }
    {
        // Dropped without a choice (window closed, Cancel): none.
        auto asked = std::make_unique<Asked>(tree.root.path);
        // The receiver is moved out before the reset, which would otherwise destroy it together
        // with the dialog.
        auto receiver = std::move(*asked->answer);
        asked.reset();
        auto polled = receiver.poll(pennon::Waker{});
        ASSERT_TRUE(polled.is_ready());
        auto got = polled.take();
        // Dropping the dialog sends a real answer holding no path, rather than leaving the channel
        // canceled, so got has a value and that value is empty.
        ASSERT_TRUE(got);
        EXPECT_FALSE(*got);
    }
    {
        // A newer request replaces the dialog: the older one answers none.
        Asked first(tree.root.path);
        Asked second(tree.root.path / "sub");
        first.dialog = std::move(second.dialog);
        auto got = first.poll();
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->has_value() && got->value());
        // The second dialog's reply moved into first.dialog and is still alive there, so its
        // receiver is pending, not answered.
        EXPECT_FALSE(second.poll());
        // The candidates moved along too: sub holds zeta.swf and deeper/Alpha.swf.
        EXPECT_EQ(first.dialog.candidates().size(), 2u);
    }
}

// tree is declared before asked because the dialog is built on the folder that tree has filled.
struct SelectFrames {
    Tree tree;
    testing::GuiFrames frames;
    testing::DialogTexts texts;
    Asked asked;
    bool open = true;

    // An empty sub is kept apart because appending an empty path would add a trailing separator to
    // the root. The two frames let the window settle before a test reads its rectangle.
    explicit SelectFrames(std::string_view language, fs::path sub = {})
        : texts(language), asked(sub.empty() ? tree.root.path : tree.root.path / sub) {
        frame();
        frame();
    }
    // After show() has returned false the dialog isn't drawn again, so open stays false through
    // later frames.
    void draw() {
        if (open) open = asked.dialog.show(texts.ui());
    }
    void frame() {
        frames.frame({}, [&] { draw(); });
    }
    void click(ImVec2 at) {
        testing::click_at(frames, at, [&] { draw(); });
    }
    // The first row of the list, below the message.
    ImVec2 first_row() const {
        // Adds up the heights above the row: title bar, window padding, the message line, padding
        // again, then half a text line to land in the row's middle. With a font size of 13 and a
        // FramePadding.y of 3, the title bar is 19 high. A change to the dialog's layout has to be
        // followed here.
        const ImRect w = testing::dialog_rect("select-path-dialog");
        const ImGuiStyle& s = ImGui::GetStyle();
        const float title = ImGui::GetFontSize() + 2 * s.FramePadding.y;
        return ImVec2(w.Min.x + 40, w.Min.y + title + s.WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() +
                                        s.WindowPadding.y + ImGui::GetTextLineHeight() * 0.5f);
    }
    // Measured from the bottom right corner, so the point doesn't depend on how wide the label is
    // in a given language.
    ImVec2 select_button() const {
        const ImRect w = testing::dialog_rect("select-path-dialog");
        const ImGuiStyle& s = ImGui::GetStyle();
        return ImVec2(w.Max.x - s.WindowPadding.x - 6, w.Max.y - s.WindowPadding.y - ImGui::GetFrameHeight() * 0.5f);
    }
};

TEST(SelectPathWindow, TitleAndRowsInTheUsersLanguageAndSelectAnswers) {
    // With sub as the root the first row is zeta.swf, because files come before the folder deeper.
    SelectFrames f("de-DE", "sub");
    EXPECT_EQ(testing::window_caption("select-path-dialog"), "Hauptfilm auswählen");
    EXPECT_FLOAT_EQ(testing::dialog_rect("select-path-dialog").GetHeight(), 300.0f);
    // Disabled without a selection.
    f.click(f.select_button());
    EXPECT_TRUE(f.open);
    EXPECT_FALSE(f.asked.poll());

    f.click(f.first_row());
    ASSERT_EQ(f.asked.dialog.selected(), f.tree.root.path / "sub/zeta.swf");
    f.click(f.select_button());
    EXPECT_FALSE(f.open);
    auto got = f.asked.poll();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, f.tree.root.path / "sub/zeta.swf");
}

TEST(SelectPathWindow, ClosingByTheTitleBarAnswersNone) {
    SelectFrames f("en-US");
    EXPECT_EQ(testing::window_caption("select-path-dialog"), "Select Root Movie");
    const ImRect w = testing::dialog_rect("select-path-dialog");
    const float title = ImGui::GetFontSize() + 2 * ImGui::GetStyle().FramePadding.y;
    // Aims at the close button, taken as a square as high as the title bar at its right end.
    f.click(ImVec2(w.Max.x - title * 0.5f - 1, w.Min.y + title * 0.5f));
    EXPECT_FALSE(f.open);
    // Closing just makes show() return false. The reply is sent when the dialog object goes away,
    // so nothing has arrived yet.
    EXPECT_FALSE(f.asked.poll());
    // The container drops the closed dialog (here: replaced by another one).
    auto closed = std::move(*f.asked.answer);
    // request() puts a new receiver into answer, which is why the old one was moved out above.
    // Assigning the new dialog then drops the old one and its reply.
    f.asked.dialog = SelectPathDialog(f.asked.request(f.tree.root.path, "swf"));
    auto polled = closed.poll(pennon::Waker{});
    ASSERT_TRUE(polled.is_ready());
    auto got = polled.take();
    EXPECT_FALSE(got.has_value() && got->has_value());
}

}  // namespace
}  // namespace pennon_gui::select_path_dialog_test
