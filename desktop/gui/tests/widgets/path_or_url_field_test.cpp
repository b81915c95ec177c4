// The path-or-URL field in headless GUI frames: what typing makes of the
// text, the defaults, and the browse buttons with a picker that answers at once.
#include "desktop/gui/widgets/path_or_url_field.hpp"
#include "desktop/gui/tests/gui_frames.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/wait/eventually.hpp"
#include "url/url.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <fstream>
#include <mutex>

namespace pennon_gui::path_or_url_field_test {
namespace {

using pennon_desktop::LanguageIdentifier;
using pennon_frontend::ContentDescriptor;
using testing::GuiFrames;
using testing::mouse;

// The field alone in a window at the top-left of the screen.
struct FieldRig {
    GuiFrames frames;
    PathOrUrlField field;
    // The buttons' centres, from the last frame.
    ImVec2 file_button, folder_button;

    // Draws one frame at once, so the button centres are known before a test clicks.
    explicit FieldRig(std::optional<ContentDescriptor> content = std::nullopt, FieldPicker picker = {})
        : field(std::move(content), std::string("Path or URL"), std::move(picker)) {
        frame();
    }
    void frame() {
        frames.frame({}, [&] {
            // A fixed place and size keep the text box under the fixed x that type() clicks.
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 60));
            ImGui::Begin("field", nullptr, ImGuiWindowFlags_NoDecoration);
            field.ui(frames.context, LanguageIdentifier{});
            // ImGui's item rectangle is that of the last item submitted, here the folder button,
            // so it must be read straight after field.ui and before another item is added.
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            folder_button = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
            ImGui::End();
        });
        const float folder_width = ImGui::CalcTextSize("Open Folder").x + 2 * ImGui::GetStyle().FramePadding.x;
        const float file_width = ImGui::CalcTextSize("Open File").x + 2 * ImGui::GetStyle().FramePadding.x;
        // Steps left from the folder button's centre by half its width, the gap and half the file
        // button's width. With widths of 90 and 80 and a gap of 8, that is 45 + 8 + 40 = 93
        // pixels. A change in the field's button order, labels or spacing has to be followed here.
        file_button = ImVec2(folder_button.x - folder_width / 2 - ImGui::GetStyle().ItemSpacing.x - file_width / 2,
                             folder_button.y);
    }
    // Press and release go into separate frames, because an ImGui button fires when the mouse is
    // released over the item it was pressed on. The motion comes first so that the button is
    // hovered when the press arrives.
    void click(ImVec2 at) {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        frames.glue->on_event(mouse(SDL_MOUSEMOTION, x, y));
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONDOWN, x, y));
        frame();
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONUP, x, y));
        frame();
    }
    // Into the box, in pieces as SDL hands typed text over.
    void type(const std::string& text) {
        // Near the left edge, at the buttons' height: this lands in the text box and gives it the
        // keyboard.
        click(ImVec2(20, folder_button.y));
        // SDL's text event holds 32 bytes with the terminating zero, so 16 at a time always fit. A
        // path of 40 bytes goes over as 16, 16 and 8.
        for (std::size_t at = 0; at < text.size(); at += 16) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            const std::string piece = text.substr(at, 16);
            // No terminator is copied; the zeroed event supplies it.
            std::copy(piece.begin(), piece.end(), e.text.text);
            frames.glue->on_event(e);
        }
        frame();
        frame();
    }
};

// Three bytes are enough, since the tests compare names and URLs and don't play the file.
std::string write_file(const std::filesystem::path& path) {
    std::ofstream(path) << "FWS";
    return path.string();
}

TEST(PathOrUrlField, TypedTextGivesTheTextAndContentItStandsFor) {
    testlib::TempFolder folder("field");
    const std::string movie = write_file(folder.path / "movie.swf");
    const auto movie_url = ContentDescriptor::new_local(movie, std::nullopt)->url.href();
    struct Case {
        const char* name;
        std::string typed;
        std::string text;
        // Empty when the typed text stands for no content.
        std::optional<std::string> url;
    };
    // Only the existing file is shortened to its name. Text that gives no content stays as typed,
    // so the user can go on editing it, and a folder counts as such text.
    const std::vector<Case> cases = {
        {"an existing movie file", movie, "movie.swf", movie_url},
        {"a folder", folder.path.string(), folder.path.string(), std::nullopt},
        {"a web URL", "https://example.org/games/a.swf?level=2", "https://example.org/games/a.swf?level=2",
         "https://example.org/games/a.swf?level=2"},
        {"a file that isn't there", (folder.path / "gone.swf").string(), (folder.path / "gone.swf").string(),
         std::nullopt},
        {"garbage", "just some words", "just some words", std::nullopt},
    };
    for (const auto& c : cases) {
        // A new rig for each case, so that the box starts empty and no text is left from the case
        // before.
        FieldRig rig;
        rig.type(c.typed);
        const PathOrUrlFieldValue value = rig.field.value();
        EXPECT_EQ(value.text, c.text) << c.name;
        // Fatal on a mismatch, because the checks below dereference the result.
        ASSERT_EQ(value.result.has_value(), c.url.has_value()) << c.name;
        if (c.url) {
            EXPECT_EQ(value.result->url.href(), *c.url) << c.name;
            EXPECT_FALSE(value.result->dir) << c.name;
        }
        EXPECT_EQ(rig.field.result().has_value(), c.url.has_value()) << c.name;
    }
}

TEST(PathOrUrlField, ADefaultFileShowsItsFullPathAndAWebAddressItsText) {
    EXPECT_EQ(FieldRig().field.value().text, "");
    EXPECT_FALSE(FieldRig().field.result());
    // The test doesn't create this file: a descriptor can be made for a path that isn't there,
    // whereas the same path typed into the box would give no content.
    const auto local = ContentDescriptor::new_local("/games/dir/movie.swf", std::nullopt);
    ASSERT_TRUE(local);
    FieldRig file(local);
    EXPECT_EQ(file.field.value().text, "/games/dir/movie.swf");
    EXPECT_EQ(file.field.result()->url.href(), local->url.href());
    FieldRig web(ContentDescriptor{*pennon_url::Url::parse("https://example.org/a.swf"), std::nullopt});
    EXPECT_EQ(web.field.value().text, "https://example.org/a.swf");
}

TEST(PathOrUrlField, BrowseButtonsStartInTheFileFolderAndShowTheChoice) {
    // The picker may answer on another thread, so the starts are recorded under a lock and the
    // test polls for the outcome instead of expecting it right after the click.
    std::mutex lock;
    std::vector<FieldPicker::Start> starts;
    std::atomic<int> answered{0};
    FieldPicker picker;
    picker.pick_file = [&](const FieldPicker::Start& start) -> std::optional<std::filesystem::path> {
        {
            std::lock_guard l(lock);
            starts.push_back(start);
        }
        ++answered;
        return std::filesystem::path("/chosen/one.swf");
    };
    picker.pick_directory_and_content =
        [&](const FieldPicker::Start& start) -> std::optional<std::pair<std::filesystem::path, std::filesystem::path>> {
        {
            std::lock_guard l(lock);
            starts.push_back(start);
        }
        ++answered;
        return std::pair{std::filesystem::path("/games/bundle"), std::filesystem::path("/games/bundle/root.swf")};
    };
    FieldRig rig(ContentDescriptor::new_local("/games/dir/movie.swf", std::nullopt), picker);
    rig.click(rig.folder_button);
    // The folder's own name is shown, not that of the movie picked inside it.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return rig.field.value().text == "bundle"; }));
    const auto folder = rig.field.result();
    ASSERT_TRUE(folder);
    // The URL is the movie's, while dir keeps the folder it was chosen with.
    EXPECT_EQ(folder->url.href(), "file:///games/bundle/root.swf");
    EXPECT_EQ(folder->dir, std::filesystem::path("/games/bundle"));
    // Draws the new choice, so that the button centres are current for the next click.
    rig.frame();
    rig.click(rig.file_button);
    ASSERT_TRUE(pennon_testlib::eventually([&] { return rig.field.value().text == "one.swf"; }));
    EXPECT_EQ(rig.field.result()->url.href(), "file:///chosen/one.swf");
    // Choosing a single file drops the folder of the earlier choice.
    EXPECT_FALSE(rig.field.result()->dir);
    std::lock_guard l(lock);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], std::filesystem::path("/games/dir"));
    // The second browse starts from the first choice's folder, not from the default file's.
    EXPECT_EQ(starts[1], std::filesystem::path("/games/bundle"));
}

TEST(PathOrUrlField, ACancelledBrowseLeavesTheFieldAndAWebResultStartsNowhere) {
    std::atomic<int> asked{0};
    // Two levels: the outer one is empty until the picker is asked, the inner one when there is no
    // folder to start in.
    std::optional<FieldPicker::Start> start;
    FieldPicker picker;
    picker.pick_file = [&](const FieldPicker::Start& s) -> std::optional<std::filesystem::path> {
        // Stored before asked is raised, so once the test sees 1 the start can be read.
        start = s;
        ++asked;
        // No path is how a picker reports a cancel.
        return std::nullopt;
    };
    FieldRig rig(ContentDescriptor{*pennon_url::Url::parse("https://example.org/a.swf"), std::nullopt}, picker);
    rig.click(rig.file_button);
    ASSERT_TRUE(pennon_testlib::eventually([&] { return asked.load() == 1; }));
    ASSERT_TRUE(start);
    EXPECT_FALSE(*start);
    EXPECT_EQ(rig.field.value().text, "https://example.org/a.swf");
    EXPECT_TRUE(rig.field.result());
}

// Paths that end in a slash or in ".." have no file name to show and stay whole. A byte that isn't
// valid UTF-8, here 0xFF, becomes the replacement character, which is the three bytes EF BF BD.
TEST(PathOrUrlField, APathIsShownByItsNameWhenItEndsInOne) {
    EXPECT_EQ(PathOrUrlFieldValue::path_to_representation("/games/dir/movie.swf"), "movie.swf");
    EXPECT_EQ(PathOrUrlFieldValue::path_to_representation("/games/dir/"), "/games/dir/");
    EXPECT_EQ(PathOrUrlFieldValue::path_to_representation("/"), "/");
    EXPECT_EQ(PathOrUrlFieldValue::path_to_representation("/games/.."), "/games/..");
    EXPECT_EQ(PathOrUrlFieldValue::path_to_representation("/games/b\xFFg.swf"), "b\xEF\xBF\xBDg.swf");
}

}  // namespace
}  // namespace pennon_gui::path_or_url_field_test
