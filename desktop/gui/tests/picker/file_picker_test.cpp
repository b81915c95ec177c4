// The file picker over a shower that records its dialogs: texts in the
// user's language, the busy flag, the select-path request and its answers.
#include "desktop/gui/picker/file_picker.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/picker/picker_task.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace pennon_gui::file_picker_test {
namespace {

namespace fs = std::filesystem;
using pennon_desktop::EventLoopProxy;
using pennon_desktop::EventQueue;
using pennon_desktop::PennonEvent;
using pennon_desktop::host::DialogAnswer;
using pennon_desktop::host::DialogRequest;
using pennon_desktop::host::HostMailbox;
using pennon_desktop::host::HostPoster;
using pennon_desktop::host::SelectPathRequest;

// Makes the parent folders as needed and accepts existing ones, so several files can go into one
// folder. The content is only the three signature bytes of an uncompressed SWF, not a playable
// movie.
void put(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the picker looks at it.
    std::ofstream(path, std::ios::binary) << "FWS";
}

// Answers inside show itself, so a pick that needs only this dialog is ready after one poll. The
// answer stays set for later dialogs until a test changes it, and the records pile up in the order
// shown.
struct RecordingShower final : pennon_desktop::host::DialogShower {
    std::vector<DialogRequest> shown;
    DialogAnswer answer;
    std::function<void()> while_showing;
    void show(DialogRequest dialog, pennon::Sender<DialogAnswer> sender) override {
        shown.push_back(std::move(dialog));
        // The hook runs after the dialog is recorded and before its answer is sent, so code in it
        // sees a request that is still open.
        if (while_showing) while_showing();
        std::move(sender).send(answer);
    }
};

// Polls with an empty waker, so nothing signals the test when a pending future can go on. The test
// polls again itself once it has supplied what was awaited.
template <class T>
pennon::Poll<T> poll_once(pennon::Future<T>& f) {
    return f.poll(pennon::Waker{});
}

struct PickerParts {
    testlib::TempFolder dir{"picker"};
    std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
    std::shared_ptr<HostMailbox> mailbox = std::make_shared<HostMailbox>();
    std::shared_ptr<RecordingShower> shower = std::make_shared<RecordingShower>();
    // This initialiser reads the shower, which must therefore be declared above it.
    std::shared_ptr<pennon_desktop::host::FilePickerData> data = [this] {
        auto d = std::make_shared<pennon_desktop::host::FilePickerData>();
        d->shower = shower;
        return d;
    }();
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences;

    // Each call makes a new picker, but all share the same data, and with it the shower and the
    // busy flag. The parent is captured by value, so the callback stays valid after this function
    // returns.
    FilePicker picker(std::optional<std::uint64_t> parent = std::nullopt) {
        return FilePicker(
            {data, preferences, HostPoster(EventLoopProxy(queue), mailbox), [parent] { return parent; }, {}});
    }
    // Has to run before picker(), which passes on the preferences as they are at that moment. A
    // failed ASSERT here leaves only this function, and the test goes on with null preferences.
    void german() {
        std::ofstream(dir.path / "preferences.toml") << "language = \"de-DE\"\n";
        pennon_desktop::Opt opt;
        opt.config = dir.path;
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        ASSERT_TRUE(loaded);
        preferences = std::make_shared<const pennon_desktop::GlobalPreferences>(std::move(*loaded));
    }
};

TEST(FilePicker, DialogsComeInTheUsersLanguageWithTheirFiltersStartFolderAndParent) {
    PickerParts p;
    p.german();
    p.shower->answer = std::vector<fs::path>{"/x/game.swf"};
    // The parent id is arbitrary and only has to arrive unchanged in the dialog request.
    auto file = p.picker(0x1234).pick_pennon_file(p.dir.path);
    auto got = poll_once(file);
    ASSERT_TRUE(got.is_ready());
    EXPECT_EQ(got.take(), fs::path("/x/game.swf"));
    ASSERT_EQ(p.shower->shown.size(), 1u);
    const auto& d = p.shower->shown[0];
    EXPECT_EQ(d.kind, DialogRequest::Kind::Open);
    EXPECT_EQ(d.title, "Eine Datei öffnen");
    // The first filter joins the supported extensions and the last lets any file through.
    // Extensions are given without a dot.
    ASSERT_EQ(d.filters.size(), 5u);
    EXPECT_EQ(d.filters[0].description, "Alle unterstützten Dateien");
    EXPECT_EQ(d.filters[0].extensions, (std::vector<std::string>{"swf", "spl", "pnb"}));
    EXPECT_EQ(d.filters[4].extensions, (std::vector<std::string>{"*"}));
    EXPECT_EQ(d.start_folder, p.dir.path);
    EXPECT_EQ(d.parent_x11, 0x1234u);

    // An empty start is none; cancelling gives nothing.
    p.shower->answer = std::nullopt;
    auto folder = p.picker().pick_pennon_directory_and_content(fs::path());
    auto none = poll_once(folder);
    ASSERT_TRUE(none.is_ready());
    EXPECT_FALSE(none.take());
    // Index 1, because the first dialog's record is still in the list.
    EXPECT_EQ(p.shower->shown[1].kind, DialogRequest::Kind::Folder);
    EXPECT_EQ(p.shower->shown[1].title, "Einen Ordner öffnen");
    EXPECT_TRUE(p.shower->shown[1].filters.empty());
    EXPECT_FALSE(p.shower->shown[1].start_folder);
    // The flag must be clear after a cancelled dialog as well as an answered one, or later
    // requests would be turned away.
    EXPECT_FALSE(p.data->opening.load());
}

TEST(FilePicker, ASecondRequestWhileOneOpensGivesNothingAtOnceAndNoDialog) {
    PickerParts p;
    auto picker = p.picker();
    // Three layers: the outer optional tells whether the hook ran, the poll whether the request
    // finished, and the inner optional whether it gave a path. The test wants set, ready and
    // empty.
    std::optional<pennon::Poll<std::optional<fs::path>>> second;
    p.shower->answer = std::vector<fs::path>{"/first.swf"};
    p.shower->while_showing = [&] {
        // The third request below shows a dialog too and runs this hook again. The result of the
        // second request must not be replaced then.
        if (second) return;
        auto again = picker.pick_pennon_file(std::nullopt);
        second = poll_once(again);
    };
    auto first = picker.pick_pennon_file(std::nullopt);
    auto got = poll_once(first);
    ASSERT_TRUE(second && second->is_ready());
    EXPECT_FALSE(second->take());
    // Only the first request has reached the shower, although two were made.
    EXPECT_EQ(p.shower->shown.size(), 1u);
    ASSERT_TRUE(got.is_ready());
    EXPECT_EQ(got.take(), fs::path("/first.swf"));
    // Once the first dialog is up, the next request opens one.
    auto third = picker.pick_pennon_file(std::nullopt);
    EXPECT_TRUE(poll_once(third).is_ready());
    EXPECT_EQ(p.shower->shown.size(), 2u);
}

TEST(FilePicker, AFolderWithoutOneMovieAsksTheMainThreadAndChecksTheAnswer) {
    PickerParts p;
    const fs::path root = p.dir.path / "game";
    // Two movies at different depths leave no single one to open, so the picker has to ask which
    // is the root.
    put(root / "a.swf");
    put(root / "b/b.swf");
    // The sibling's name begins with the folder's own, so comparing the paths as plain text would
    // wrongly count this movie as inside.
    put(p.dir.path / "game-2/x.swf");
    p.shower->answer = std::vector<fs::path>{root};
    // The reply is what the main thread sends back, drop means that no reply is sent at all, and
    // expect is the content the pick should give.
    const struct {
        const char* name;
        std::optional<fs::path> reply;
        bool drop = false;
        std::optional<fs::path> expect;
    } cases[] = {
        {"a movie inside", root / "b/b.swf", false, root / "b/b.swf"},
        {"closed without a choice", std::nullopt, false, std::nullopt},
        {"the reply slot dropped", std::nullopt, true, std::nullopt},
        {"a sibling folder's movie", p.dir.path / "game-2/x.swf", false, std::nullopt},
        {"out through ..", root / "../game-2/x.swf", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the counts at the end of the loop belong to that case alone.
        pennon::testing::LogLines log("pennon_gui::picker", pennon::testing::LogLines::AllLevels);
        // The picker is a temporary that is gone after this line, so the future must hold
        // everything it needs for the later polls.
        auto pick = p.picker().pick_pennon_directory_and_content(std::nullopt);
        // The folder dialog was answered within this same poll. What is still awaited is the reply
        // to the root-movie question.
        ASSERT_TRUE(poll_once(pick).is_pending()) << c.name;
        // The event only announces the dialog. The request itself waits in the mailbox.
        const auto announced = p.queue->try_take();
        ASSERT_EQ(announced, PennonEvent::OpenDialog) << c.name;
        auto dialog = p.mailbox->take_dialog();
        ASSERT_TRUE(dialog) << c.name;
        // A reference into the dialog, which must stay alive until the reply has been sent.
        auto& request = std::get<SelectPathRequest>(*dialog);
        EXPECT_EQ(request.root, root);
        // The texts travel as message ids for the receiver to look up, unlike the titles of the
        // file and folder dialogs, which reach the shower already translated.
        EXPECT_EQ(request.title.text, "file-picker-select-root-movie-title");
        EXPECT_TRUE(request.title.message_id);
        EXPECT_EQ(request.select.text, "file-picker-select-root-movie-select");
        EXPECT_EQ(request.message.text, "file-picker-select-root-movie-message");
        EXPECT_EQ(request.extension, "swf");
        if (!c.drop) std::move(request.reply).send(c.reply);
        // Destroys the request along with a reply slot that was never used. In the dropped case
        // this is what ends the wait.
        dialog.reset();
        auto got = poll_once(pick);
        ASSERT_TRUE(got.is_ready()) << c.name;
        auto choice = got.take();
        ASSERT_EQ(choice.has_value(), c.expect.has_value()) << c.name;
        if (choice) {
            EXPECT_EQ(choice->folder, root);
            // The folder comes back as it was chosen, while the content is the resolved path.
            EXPECT_EQ(choice->content, fs::canonical(*c.expect));
        }
        // True for the last two cases only. A closed question and a dropped slot also give
        // nothing, but they are no refusal and must not be logged as one.
        const bool outside = c.reply && !c.expect;
        const auto refused = log.starting("Selected a file outside of the directory: ");
        EXPECT_EQ(refused.size(), outside ? 1u : 0u) << c.name;
        if (outside && !refused.empty()) {
            // The log shows the reply as it was given, with any ".." still in it, and not the
            // resolved path.
            EXPECT_EQ(refused[0],
                      "Selected a file outside of the directory: " + c.reply->string() + ", " + root.string());
        }
        EXPECT_EQ(log.starting("The opened directory is not a bundle: ").size(), 1u) << c.name;
    }
}

TEST(FilePicker, ABundleOrASingleMovieOpensWithoutAskingAndContentTakesTheFolderAsRoot) {
    PickerParts p;
    const fs::path bundle = p.dir.path / "bundle";
    // The comma operator creates the folder before the stream opens, since a file stream doesn't
    // make missing folders.
    std::ofstream((fs::create_directories(bundle), bundle / "pennon-bundle.toml"))
        << "[bundle]\nname = \"Demo\"\nurl = \"file:///movie.swf\"\n";
    const fs::path single = p.dir.path / "single";
    put(single / "x/y/z/only.swf");
    // A bundle opens as the folder itself, a folder with one movie as that movie, however deep it
    // lies.
    for (const auto& [folder, content] : {std::pair{bundle, bundle}, std::pair{single, single / "x/y/z/only.swf"}}) {
        p.shower->answer = std::vector<fs::path>{folder};
        auto browse = browse_for_content(p.picker(), true);
        auto got = poll_once(browse);
        ASSERT_TRUE(got.is_ready());
        auto descriptor = got.take();
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(descriptor->url.href(), "file://" + content.string());
        EXPECT_EQ(descriptor->dir, folder);
        // An empty queue shows that no root-movie question was announced.
        EXPECT_FALSE(p.queue->try_take());
    }
    // A file: no root folder.
    p.shower->answer = std::vector<fs::path>{single / "x/y/z/only.swf"};
    auto file = browse_for_content(p.picker(), false);
    auto got = poll_once(file);
    ASSERT_TRUE(got.is_ready());
    auto descriptor = got.take();
    ASSERT_TRUE(descriptor);
    EXPECT_FALSE(descriptor->dir);
}

TEST(FilePicker, ASelectPathRequestThatCantBePostedGivesNothing) {
    PickerParts p;
    // An empty folder has no movie to open, so the picker has to ask.
    const fs::path root = p.dir.path / "empty";
    fs::create_directories(root);
    p.shower->answer = std::vector<fs::path>{root};
    auto picker = p.picker();
    p.queue.reset();  // the loop has ended
    auto pick = picker.pick_pennon_directory_and_content(std::nullopt);
    // The pick must be ready at once. With no loop to deliver the question, a pending pick would
    // never be answered.
    auto got = poll_once(pick);
    ASSERT_TRUE(got.is_ready());
    EXPECT_FALSE(got.take());
    // The request that couldn't be announced must not stay behind in the mailbox.
    EXPECT_FALSE(p.mailbox->take_dialog());
}

}  // namespace
}  // namespace pennon_gui::file_picker_test
