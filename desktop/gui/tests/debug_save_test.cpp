// Saving the debug windows' items: names made safe for a file, the file
// replaced only by a whole write, a panel per item in order, a busy picker
// dropping the item, and a cancelled panel leaving nothing.
#include "desktop/gui/root/debug_save.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace pennon_gui::debug_save_test {
namespace {

// Answers each panel at once with a path of the given folder named as suggested.
struct AnsweringShower final : pennon_desktop::host::DialogShower {
    std::filesystem::path folder;
    // Guards `shown`: `show` appends under it, and the picker test takes it before reading the
    // list.
    std::mutex mutex;
    std::vector<pennon_desktop::host::DialogRequest> shown;
    void show(pennon_desktop::host::DialogRequest dialog,
              pennon::Sender<pennon_desktop::host::DialogAnswer> answer) override {
        // The suggested name is joined as it comes, so a slash left in it would point into a
        // subfolder; names must already be stripped when they get here.
        const auto path = folder / dialog.file_name;
        {
            // The request is recorded before the answer goes out, so once a saved file exists its
            // request is in the list. The inner block releases the lock before `send`, so nothing
            // the answer sets off runs under it.
            std::lock_guard lock(mutex);
            shown.push_back(dialog);
        }
        std::move(answer).send(std::vector<std::filesystem::path>{path});
    }
};

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(DebugSave, SuggestedNamesLoseSlashesNulAndControlCharacters) {
    // Only the offending characters go, and nothing takes their place: "../../etc/passwd" loses
    // its three slashes and keeps its four dots. The NUL case passes its length, 7, because a
    // plain literal would end at the NUL. The last case shows that bytes of multi-byte UTF-8
    // characters are not taken for control characters.
    const std::pair<std::string, std::string> cases[] = {
        {"shape.svg", "shape.svg"},
        {"../../etc/passwd", "....etcpasswd"},
        {std::string("a\0b.png", 7), "ab.png"},
        {"line\nbreak\t\x7f.txt", "linebreak.txt"},
        {"Ünïcode ✓.bin", "Ünïcode ✓.bin"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(suggested_file_name(name), expected);
}

TEST(DebugSave, ReplacingWritesTheWholeFileAndAFailureLeavesWhatWasThere) {
    testlib::TempFolder folder("gui-save");
    const auto file = folder.path / "kept.bin";
    ASSERT_TRUE(replace_file(file, bytes_of("first")));
    // The second write goes over an existing file, so replacing must work as well as creating.
    ASSERT_TRUE(replace_file(file, bytes_of("second, longer")));
    EXPECT_EQ(testlib::read_file(file), "second, longer");

    // A folder where the file should go: the rename fails, the folder and
    // what is in it stay, and no temporary file is left beside it.
    const auto taken = folder.path / "taken";
    std::filesystem::create_directory(taken);
    std::ofstream(taken / "inside") << "keep";
    const auto failed = replace_file(taken, bytes_of("lost"));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    EXPECT_EQ(testlib::read_file(taken / "inside"), "keep");
    // Counts the direct entries only: "kept.bin" and "taken" make 2, and a leftover temporary file
    // would make 3. The file inside "taken" is not counted.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path)) ++entries;
    EXPECT_EQ(entries, 2u);

    // No folder to write into.
    EXPECT_FALSE(replace_file(folder.path / "missing" / "x.bin", bytes_of("x")));
}

TEST(DebugSave, AFailedWriteIsLoggedWithTheQuotedPath) {
    pennon::testing::LogLines log("pennon_gui::root");
    testlib::TempFolder folder("gui-save");
    const auto missing = folder.path / "missing" / "x.bin";
    auto [tx, rx] = pennon::oneshot<pennon_desktop::host::DialogAnswer>();
    // The answer is sent before `run_debug_save` is called, so the receiver has it waiting and the
    // call can run on the test's own thread.
    std::move(tx).send(std::vector<std::filesystem::path>{missing});
    run_debug_save(std::move(rx), "x.bin", bytes_of("x"));
    // The prefix stops after the colon, leaving the text of the error itself unchecked.
    const auto lines = log.starting("Couldn't save x.bin to \"" + missing.string() + "\": ");
    EXPECT_EQ(lines.size(), 1u);
}

TEST(DebugSave, ACancelledPanelSavesNothingAndLogsNothing) {
    pennon::testing::LogLines log("pennon_gui::root");
    testlib::TempFolder folder("gui-save");
    // Pass 0 answers with an empty optional, pass 1 destroys the sender without an answer; both
    // must end the same way.
    for (int dropped = 0; dropped < 2; ++dropped) {
        auto [tx, rx] = pennon::oneshot<pennon_desktop::host::DialogAnswer>();
        if (dropped) {
            // `gone` dies at the end of this block, which closes the channel before
            // `run_debug_save` reads from it.
            auto gone = std::move(tx);  // the sender goes away unanswered
        } else {
            std::move(tx).send(std::nullopt);
        }
        run_debug_save(std::move(rx), "x.bin", bytes_of("x"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
    EXPECT_TRUE(log.lines().empty());
}

TEST(DebugSave, EachItemGetsAPanelInOrderAndABusyPickerDropsThem) {
    testlib::TempFolder folder("gui-save");
    auto shower = std::make_shared<AnsweringShower>();
    shower->folder = folder.path;
    pennon_desktop::host::FilePickerData picker;
    picker.shower = shower;
    std::vector<ItemToSave> items{{"one/a.txt", bytes_of("A")}, {"two.txt", bytes_of("B")}};
    // The return value counts the items accepted; their files may appear later, hence the polling
    // below.
    EXPECT_EQ(start_debug_saves(picker, std::move(items)), 2u);
    ASSERT_TRUE(pennon_testlib::eventually([&] {
        return std::filesystem::exists(folder.path / "onea.txt") && std::filesystem::exists(folder.path / "two.txt");
    }));
    EXPECT_TRUE(pennon_testlib::eventually([&] { return testlib::read_file(folder.path / "two.txt") == "B"; }));
    {
        // Held in a block of its own because the mutex is not recursive and is locked again
        // further down.
        std::lock_guard lock(shower->mutex);
        ASSERT_EQ(shower->shown.size(), 2u);
        EXPECT_EQ(shower->shown[0].file_name, "onea.txt");
        EXPECT_EQ(shower->shown[1].file_name, "two.txt");
        EXPECT_EQ(shower->shown[0].kind, pennon_desktop::host::DialogRequest::Kind::Save);
        EXPECT_TRUE(shower->shown[0].filters.empty());
    }
    EXPECT_FALSE(picker.opening.load());

    // Raising the flag by hand imitates a picker already open: the call accepts 0 items and the
    // list of shown requests stays at 2.
    picker.opening.store(true);
    std::vector<ItemToSave> busy{{"three.txt", bytes_of("C")}};
    EXPECT_EQ(start_debug_saves(picker, std::move(busy)), 0u);
    std::lock_guard lock(shower->mutex);
    EXPECT_EQ(shower->shown.size(), 2u);
}

}  // namespace
}  // namespace pennon_gui::debug_save_test
