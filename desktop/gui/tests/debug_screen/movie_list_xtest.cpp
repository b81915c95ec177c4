// The "Known Movie List" on the virtual screen over the haxe movie
// MovieLoader, which loads DebugMovie a few frames in: each movie's row as
// tesseract reads it (URL, script machine, size), the movie loaded later
// appearing, and the URL filter typed by xdotool.
#include <fstream>

#include "desktop/gui/tests/debug_screen/screen_host.hpp"

namespace pennon_gui::movie_list_xtest {
namespace {

struct DebugOnScreenMovieList : testing::ScreenHost {
    std::string movie_file() const override { return "MovieLoader.swf"; }
    std::vector<std::string> companion_files() const override { return {"DebugMovie.swf"}; }
    // A folder of a short name and a smaller text: every column of a row fits the screen's width.
    std::filesystem::path movie_folder() const override { return short_folder.path; }
    void SetUp() override {
        ScreenHost::SetUp();
        if (HasFatalFailure()) return;
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().FontGlobalScale = 0.7f;
    }
    testlib::TempFolder short_folder{"p"};

    // The length a file's header declares.
    std::string declared_length(const std::string& file) {
        std::ifstream in(movie_folder() / file, std::ios::binary);
        unsigned char head[8] = {};
        in.read(reinterpret_cast<char*>(head), 8);
        return std::to_string(std::uint32_t{head[4]} | std::uint32_t{head[5]} << 8 | std::uint32_t{head[6]} << 16 |
                              std::uint32_t{head[7]} << 24);
    }
    // The row whose URL ends with the file's name, read from its URL on:
    // the URL's last word, then the cells after it.
    static std::optional<std::vector<std::string>> row_of(const std::vector<testing::OcrWord>& words,
                                                          const std::string& file) {
        const std::string end = plain(file);
        for (const auto& w : words) {
            const auto p = plain(w.text);
            if (p.size() >= end.size() && reads_as(p.substr(p.size() - end.size()), end)) {
                auto row = row_from(words, w);
                row.erase(row.begin());
                return row;
            }
        }
        return std::nullopt;
    }
    std::vector<testing::OcrWord> read_list(const std::vector<std::string>& files) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (const int scale : {2, 1}) {
                auto words = read_scaled(scale);
                if (std::all_of(files.begin(), files.end(), [&](const auto& f) { return row_of(words, f); }))
                    return words;
            }
        }
        return read_scaled(2);
    }
};

TEST_F(DebugOnScreenMovieList, RowsShowUrlMachineAndSizeAndALaterMovieAppears) {
    ui().queue_message(pennon_core::debug_message::ShowMovieList{});
    frames(3);
    place("Known Movie List", {0, 40}, {720, 300});
    auto words = read_list({"MovieLoader.swf"});
    const auto header = find(words, "Name");
    ASSERT_TRUE(header) << all_text(words);
    EXPECT_TRUE(cells_read(row_from(words, *header), {"Name", "URL", "AVM", "Size", "Save"})) << all_text(words);
    const auto loader_row = row_of(words, "MovieLoader.swf");
    ASSERT_TRUE(loader_row) << all_text(words);
    const std::vector<std::string> want = {"avm", "2", declared_length("MovieLoader.swf"), "save", "file"};
    EXPECT_EQ(*loader_row, want) << all_text(words);
    EXPECT_FALSE(row_of(words, "DebugMovie.swf")) << "loaded too early? " << all_text(words);

    // The loader starts on its third frame; the load runs before a step.
    for (int i = 0; i < 4; ++i) movie->step();
    words = read_list({"MovieLoader.swf", "DebugMovie.swf"});
    const auto loaded_row = row_of(words, "DebugMovie.swf");
    ASSERT_TRUE(loaded_row) << all_text(words);
    const std::vector<std::string> loaded_want = {"avm", "2", declared_length("DebugMovie.swf"), "save", "file"};
    EXPECT_EQ(*loaded_row, loaded_want) << all_text(words);
    EXPECT_TRUE(row_of(words, "MovieLoader.swf")) << all_text(words);
}

TEST_F(DebugOnScreenMovieList, TheUrlFilterTypedKeepsTheMatchingRowsOnly) {
    for (int i = 0; i < 4; ++i) movie->step();
    ui().queue_message(pennon_core::debug_message::ShowMovieList{});
    frames(3);
    place("Known Movie List", {0, 40}, {720, 300});
    ASSERT_TRUE(row_of(read_list({"MovieLoader.swf", "DebugMovie.swf"}), "DebugMovie.swf"));
    press("Search");
    // Upper case typed: the filter folds ASCII letters.
    (void)testing::run_command("xdotool type DEBUG");
    for (int i = 0; i < 300 && ui().movie_list->search != "DEBUG"; ++i) frame();
    ASSERT_EQ(ui().movie_list->search, "DEBUG");
    auto words = read_list({"DebugMovie.swf"});
    EXPECT_TRUE(row_of(words, "DebugMovie.swf")) << all_text(words);
    EXPECT_FALSE(row_of(words, "MovieLoader.swf")) << all_text(words);

    // The cross beside the field empties it: both rows again.
    // The field's text, below the menu bar's "Debug Tools".
    const auto search_row = find(words, "DEBUG", 40);
    ASSERT_TRUE(search_row) << all_text(words);
    // The last item of the field's row (the host's font lacks the cross and draws "?").
    ImGui::SetCurrentContext(context);
    click_at(static_cast<int>(720 - ImGui::GetStyle().WindowPadding.x - ImGui::GetFrameHeight() / 2), search_row->cy());
    for (int i = 0; i < 300 && !ui().movie_list->search.empty(); ++i) frame();
    EXPECT_TRUE(ui().movie_list->search.empty()) << ui().movie_list->search;
    words = read_list({"MovieLoader.swf", "DebugMovie.swf"});
    EXPECT_TRUE(row_of(words, "MovieLoader.swf")) << all_text(words);
    EXPECT_TRUE(row_of(words, "DebugMovie.swf")) << all_text(words);
}

}  // namespace
}  // namespace pennon_gui::movie_list_xtest
