// The window's dialog container in headless frames: the permission queues
// (one question at a time, closing answers Refuse, the allow list answering
// unseen, the clean-up when the movie goes) and the replaced slots.
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/tests/dialogs/container_rig.hpp"
#include "desktop/gui/tests/dialogs/dialog_test_support.hpp"
#include "desktop/gui/tests/dialogs/widget_scan.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace pennon_gui::dialogs_test {
namespace {

namespace host = pennon_desktop::host;
using testing::ask;
using testing::Asker;
using testing::ContainerRig;
using testing::Got;

// Pairs a request with the asker that watches its answer: the sending end moves into the request
// and the asker stays with the test. The host is moved in, so the caller's string is used up.
// Until somebody answers, the asker reads Got::Nothing.
std::pair<host::NetworkAccessRequest, Asker> network(std::string h, std::uint16_t port) {
    auto [tx, asker] = ask();
    return {host::NetworkAccessRequest{std::move(tx), std::move(h), port}, std::move(asker)};
}

// The file counterpart of network(): the allow list goes along with the request, so the container
// can settle the question from what the request itself carries.
std::pair<host::FilesystemAccessRequest, Asker> file_read(const std::filesystem::path& path,
                                                          const host::PathAllowList& list) {
    auto [tx, asker] = ask();
    return {host::FilesystemAccessRequest{std::move(tx), path, list}, std::move(asker)};
}

// Files made under a fresh folder, their canonical paths.
struct Files {
    testlib::TempFolder dir{"dialogs"};
    // Takes a path relative to the temporary folder and makes the missing parents first, because
    // an ofstream does not create folders.
    std::filesystem::path make(const std::filesystem::path& rel) {
        const auto p = dir.path / rel;
        std::filesystem::create_directories(p.parent_path());
        // The stream is a temporary, so the file is written and closed before the next statement
        // runs.
        std::ofstream(p) << "x";
        // canonical() throws for a path that does not exist, so it has to come after the write. It
        // also resolves links in the temporary folder's own path, which keeps comparisons with an
        // allow list on one spelling.
        return std::filesystem::canonical(p);
    }
};

// Walks three queued questions through the three ways to end one: the close button, Allow and
// Cancel. After each click the test checks the answer first and then runs a frame, since the next
// question's text is looked for in that later frame.
TEST(Dialogs, NetworkQuestionsComeOneAtATimeAndClosingAnswersRefuse) {
    ContainerRig rig;
    // Kept in the order of opening, so askers[0] belongs to first.example, askers[1] to
    // second.example and askers[2] to third.example.
    std::vector<Asker> askers;
    // The first pair is spelled out so that the list has an element type, pair of const char* and
    // int, which the two braced entries then take. The port is therefore an int and needs the cast
    // below.
    for (auto [h, port] : {std::pair{"first.example", 1935}, {"second.example", 443}, {"third.example", 80}}) {
        auto [request, asker] = network(h, static_cast<std::uint16_t>(port));
        rig.dialogs.open_dialog(std::move(request));
        askers.push_back(std::move(asker));
    }
    rig.frames_n(2);
    EXPECT_TRUE(rig.shown("network-access-dialog"));
    EXPECT_EQ(rig.title("network-access-dialog"), "Requesting Network Access");
    EXPECT_TRUE(rig.drew("first.example")) << rig.drawn;
    EXPECT_TRUE(rig.drew("(port 1935)")) << rig.drawn;
    // The second request is already queued here, yet nothing of it may be drawn while the first is
    // open.
    EXPECT_FALSE(rig.drew("second.example"));

    // "#CLOSE" is the id ImGui gives to the cross in a window's title bar, so this closes the
    // window without touching either of the dialog's own buttons.
    rig.click("network-access-dialog", "#CLOSE");
    EXPECT_EQ(askers[0].answer(), Got::Refuse);
    // One click settles one question: the second was still waiting, so it must not take the first
    // one's refusal.
    EXPECT_EQ(askers[1].answer(), Got::Nothing);
    rig.frame();
    EXPECT_TRUE(rig.drew("second.example")) << rig.drawn;
    EXPECT_TRUE(rig.drew("(port 443)"));

    rig.click("network-access-dialog", "###allow");
    EXPECT_EQ(askers[1].answer(), Got::Allow);
    rig.frame();
    EXPECT_TRUE(rig.drew("third.example"));
    rig.click("network-access-dialog", "###cancel");
    EXPECT_EQ(askers[2].answer(), Got::Refuse);
    rig.frame();
    EXPECT_FALSE(rig.shown("network-access-dialog"));
    // The shown window going away is not enough: the queue must have been emptied too, or a
    // settled question could come up again.
    EXPECT_TRUE(rig.dialogs.network_access_dialogs.empty());
}

TEST(Dialogs, AFileUnderAnAllowedFolderIsAnsweredAllowWithoutAWindow) {
    Files files;
    const auto path = files.make("games/level/data.xml");
    host::PathAllowList list;
    // For games/level/data.xml the two steps up give the games folder, so the file lies two levels
    // below the allowed entry and not directly in it.
    list.add(path.parent_path().parent_path());
    ContainerRig rig;
    auto [request, asker] = file_read(path, list);
    rig.dialogs.open_dialog(std::move(request));
    // Checked after each frame and not just at the end, so a window that flashes up for one frame
    // also fails the test.
    for (int i = 0; i < 3; ++i) {
        rig.frame();
        EXPECT_FALSE(rig.shown("filesystem-access-dialog")) << "frame " << i;
    }
    EXPECT_EQ(asker.answer(), Got::Allow);
    // The answer alone would not show this: the slot must be empty as well, with no dialog left to
    // open later.
    EXPECT_FALSE(rig.dialogs.filesystem_access_dialog);
}

// Covers two file questions, one network question and a message. The shown questions get a real
// refusal, the waiting one ends without an answer, and the message, which asks nothing about the
// movie, survives.
TEST(Dialogs, ClosingTheMovieAnswersTheShownFileQuestionAndClosesTheWaitingOne) {
    Files files;
    host::PathAllowList list;
    // This test uses the whole GUI and its own dialog container, because on_player_destroyed() is
    // called on the GUI. The rig lends its frames and its record of what was drawn.
    PennonGui gui{pennon_desktop::EventLoopProxy(std::make_shared<pennon_desktop::EventQueue>()), nullptr};
    ContainerRig rig;
    auto [first, first_asker] = file_read(files.make("a/one.swf"), list);
    auto [second, second_asker] = file_read(files.make("b/two.swf"), list);
    auto [net, net_asker] = network("host.example", 8080);
    Dialogs& dialogs = gui.dialogs();
    dialogs.open_dialog(std::move(first));
    dialogs.open_dialog(std::move(second));
    dialogs.open_dialog(std::move(net));
    // The control case: a clean-up that closed every dialog would fail on this one at the end.
    dialogs.open_dialog(host::MessageRequest{host::DialogText::literal("Note"), host::DialogText::literal("Kept")});
    // Draws through gui.update(), so the dialogs on screen are the GUI's and not rig.dialogs. The
    // DialogUi the rig hands over is not used.
    auto pass = [&](const DialogUi&) { gui.update(rig.frames.context, false, nullptr, nullptr, 0, false); };
    // The base class is named to reach the frame() that takes a drawing function; the rig's own
    // frame() takes none.
    for (int i = 0; i < 3; ++i) rig.WindowTextRig::frame(pass);
    EXPECT_TRUE(rig.shown("filesystem-access-dialog"));
    EXPECT_EQ(dialogs.filesystem_access_dialog->path().filename(), "one.swf");

    gui.on_player_destroyed();
    // The answers are checked before another frame runs, so they have to be given inside
    // on_player_destroyed() itself. The first file question and the network question were on show
    // and get Refuse; the second file question never left its queue and reads Closed.
    EXPECT_EQ(first_asker.answer(), Got::Refuse);
    EXPECT_EQ(second_asker.answer(), Got::Closed);
    EXPECT_EQ(net_asker.answer(), Got::Refuse);
    // The windows need one more frame to disappear, unlike the answers.
    rig.WindowTextRig::frame(pass);
    EXPECT_FALSE(rig.shown("filesystem-access-dialog"));
    EXPECT_FALSE(rig.shown("network-access-dialog"));
    EXPECT_TRUE(rig.shown("message-dialog")) << "other dialogs stay";
}

// Follows two file requests from the queue into the single dialog slot: one.swf is taken at once,
// and two.swf must stay queued until one.swf has been answered.
TEST(Dialogs, AWaitingFileQuestionIsTakenOnlyAfterTheShownOneCloses) {
    Files files;
    host::PathAllowList list;
    ContainerRig rig;
    auto [first, first_asker] = file_read(files.make("a/one.swf"), list);
    auto [second, second_asker] = file_read(files.make("b/two.swf"), list);
    rig.dialogs.open_dialog(std::move(first));
    rig.dialogs.open_dialog(std::move(second));
    rig.frames_n(3);
    EXPECT_TRUE(rig.drew("one.swf"));
    // The shown request has already left the queue, so the one counted here is two.swf.
    EXPECT_EQ(rig.dialogs.filesystem_access_requests.size(), 1u);
    rig.click("filesystem-access-dialog", "###cancel");
    EXPECT_EQ(first_asker.answer(), Got::Refuse);
    // The next one is built in the frame the first closed and drawn from the one after.
    EXPECT_TRUE(rig.dialogs.filesystem_access_requests.empty());
    rig.frame();
    EXPECT_TRUE(rig.drew("two.swf")) << rig.drawn;
    // Being shown is not being answered: the second question has to wait for its own click.
    EXPECT_EQ(second_asker.answer(), Got::Nothing);
}

// Unlike the permission questions, messages and web pages do not queue. Each kind has one slot,
// and a newer request drops the older one, whose text must not come back after the newer one
// closes.
TEST(Dialogs, ANewMessageOrWebPageReplacesTheOpenOne) {
    ContainerRig rig;
    std::vector<std::string> opened;
    // Records the address where the dialog would otherwise open it. The view is copied into a
    // string, so the record does not depend on how long the caller's text lives.
    rig.dialogs.url_opener = [&](std::string_view u) { opened.emplace_back(u); };
    // Both messages have the caption "T", so only the body text tells which one is open.
    rig.dialogs.open_dialog(host::MessageRequest{host::DialogText::literal("T"), host::DialogText::literal("first")});
    rig.dialogs.open_dialog(host::MessageRequest{host::DialogText::literal("T"), host::DialogText::literal("second")});
    for (const char* u : {"https://one.example/", "https://two.example/"})
        rig.dialogs.open_dialog(host::OpenUrlRequest{*pennon_url::Url::parse(u)});
    rig.frames_n(2);
    // The open-URL window comes first: its texts are the frame's.
    EXPECT_TRUE(rig.drew("https://two.example/"));
    EXPECT_FALSE(rig.drew("one.example"));
    rig.click("open-url-dialog", "###open");
    // The whole list is compared, so the test fails if the replaced address was opened too or if
    // the click opened the page twice.
    EXPECT_EQ(opened, std::vector<std::string>{"https://two.example/"});
    // With the open-URL window gone, the message's texts become the ones the frame records, which
    // is why they are checked only now.
    rig.frame();
    EXPECT_FALSE(rig.shown("open-url-dialog"));
    EXPECT_TRUE(rig.shown("message-dialog"));
    EXPECT_TRUE(rig.drew("second"));
    EXPECT_FALSE(rig.drew("first"));
}

// A window without a movie draws only when asked: the frames in which a
// dialog comes and goes ask for the next one.
TEST(Dialogs, TheFramesADialogComesAndGoesInAskForAnother) {
    // The request is read after each step: set after the sizing frame, clear once the dialog is
    // drawn, set when the click closes it, clear again when the empty frame is done. A missing
    // request would leave a stale picture.
    ContainerRig rig;
    // The texts are catalogue ids here, not literals, so the checks below also show that they are
    // looked up in the rig's language.
    rig.dialogs.open_dialog(
        host::MessageRequest{host::DialogText::id("message-dialog-root-movie-load-error-title"),
                             host::DialogText::id("message-dialog-root-movie-load-error-description")});
    // Its first frame only sizes it: that frame asks for the one that draws it.
    rig.frame();
    EXPECT_TRUE(rig.frames.glue->requests().repaint);
    rig.frame();
    EXPECT_EQ(rig.title("message-dialog"), "Movie Failed to Load");
    EXPECT_TRUE(rig.drew("Failed to open or download this movie.")) << rig.drawn;
    // A dialog that just stands there must stop asking, or an idle window would redraw without
    // end.
    EXPECT_FALSE(rig.frames.glue->requests().repaint);
    rig.click("message-dialog", "###ok");
    EXPECT_FALSE(rig.dialogs.message_dialog);
    // The slot is already empty, but the window was still part of the last picture, so one more
    // frame is due to clear it.
    EXPECT_TRUE(rig.frames.glue->requests().repaint);
    rig.frame();
    EXPECT_FALSE(rig.shown("message-dialog"));
    EXPECT_FALSE(rig.frames.glue->requests().repaint);
}

TEST(Dialogs, ASecondReportRequestKeepsTheTextTypedIntoTheFirst) {
    ContainerRig rig;
    ReportDialog::Jobs jobs;
    // Reports failure without sending anything, so the test needs no network. The preview likewise
    // yields no fields.
    jobs.send = [](std::string, std::string, std::string) {
        return pennon_reports::reportnow::Outcome(pennon_reports::reportnow::Failed{"not sent"});
    };
    jobs.preview = [](std::string) { return std::optional<report_dialog::Fields>(); };
    jobs.repaint = [] {};
    // Set before the request, so the form that opens works with these jobs.
    rig.dialogs.report_jobs = jobs;
    rig.dialogs.open_dialog(host::ReportProblem{});
    // Tall enough for the whole form, which takes its size over the first frames.
    rig.frames.height = 1000;
    rig.frames_n(3);
    ASSERT_TRUE(rig.dialogs.report_dialog);
    // The field's place comes from what the form last drew, so it can be asked for only after the
    // frames above.
    const auto field = rig.dialogs.report_dialog->shown().find("description");
    ASSERT_TRUE(field);
    const ImVec2 at = field->centre();
    // Moves to the field and presses, then releases a frame later. With a frame for each, ImGui
    // sees the button go down and up and gives the text field the focus that typing needs.
    rig.frames.glue->on_event(testing::mouse(SDL_MOUSEMOTION, static_cast<int>(at.x), static_cast<int>(at.y)));
    rig.frames.glue->on_event(testing::mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(at.x), static_cast<int>(at.y)));
    rig.frame();
    rig.frames.glue->on_event(testing::mouse(SDL_MOUSEBUTTONUP, static_cast<int>(at.x), static_cast<int>(at.y)));
    rig.frame();
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // An SDL text event holds its text in a fixed array, so snprintf bounds the copy and adds the
    // closing zero.
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "It froze");
    rig.frames.glue->on_event(typed);
    rig.frames_n(2);
    // A precondition for the rest: if the typing had not arrived, the comparison after the second
    // request would prove nothing.
    ASSERT_EQ(rig.dialogs.report_dialog->description(), "It froze");
    const ReportDialog* first = &*rig.dialogs.report_dialog;

    rig.dialogs.open_dialog(host::ReportProblem{});
    rig.frame();
    ASSERT_TRUE(rig.dialogs.report_dialog);
    EXPECT_EQ(&*rig.dialogs.report_dialog, first);
    EXPECT_EQ(rig.dialogs.report_dialog->description(), "It froze");
}

// The opposite of the report form: choosing Preferences again starts from the saved values.
// Picking de-DE changes only what the dialog holds, and neither the pick nor the reopening may
// touch the file.
TEST(Dialogs, PreferencesChosenAgainDropTheUnsavedEdits) {
    testlib::TempFolder config{"dialogs-prefs"};
    // The trailing comment and spacing are there for the byte comparison at the end, which would
    // notice even a rewrite that kept the same settings.
    const std::string saved = "language = \"en-US\"\nrecent_limit = 7  # kept\n";
    std::ofstream(config.path / "preferences.toml") << saved;
    auto preferences = testing::load_preferences(config.path);
    ASSERT_TRUE(preferences);
    ContainerRig rig;
    // A container of its own, because this test needs one built on the loaded preferences; the rig
    // supplies the queue, the language and the frames.
    Dialogs dialogs(preferences, pennon_desktop::EventLoopProxy(rig.queue), std::nullopt);
    const DialogUi ui{rig.language, rig.text};
    testing::WidgetScan scan{rig.frames, [&] { dialogs.show(ui, nullptr); }};
    // As the File menu's entry does it.
    dialogs.preferences_dialog = preferences_dialog_state(dialogs);
    scan.frame();
    scan.frame();
    const auto widgets = scan.items_of("###preferences");
    // Must stop the test when it fails, since widgets[5] is read next.
    ASSERT_GT(widgets.size(), 5u);
    // The sixth widget is the language; the fifth language by identifier is de-DE.
    ASSERT_TRUE(scan.choose(widgets[5].centre(), 4));
    // Confirms that the edit really is pending before the dialog is replaced.
    ASSERT_EQ(dialogs.preferences_dialog->held().language.text(), "de-DE");

    dialogs.preferences_dialog = preferences_dialog_state(dialogs);
    scan.frame();
    EXPECT_EQ(dialogs.preferences_dialog->held().language.text(), "en-US");
    // The language reads en-US again because the edit is gone, not because it was changed back, so
    // nothing is left marked for saving.
    EXPECT_FALSE(dialogs.preferences_dialog->changed().language);
    EXPECT_EQ(testlib::read_file(config.path / "preferences.toml"), saved);
}

// Opens both dialogs together, then replaces the path request and cancels its successor. Either
// way the requester is told none, and the export dialog in its own slot is not disturbed.
TEST(Dialogs, SelectPathAndExportRequestsOpenTheirDialogsAndANewerOneReplacesTheOlder) {
    ContainerRig rig;
    Files files;
    files.make("games/one.swf");
    files.make("games/sub/two.swf");
    const auto games = std::filesystem::canonical(files.dir.path / "games");
    // The value sent is itself optional: a path, or none when nothing was chosen.
    auto [tx, rx] = pennon::oneshot<std::optional<std::filesystem::path>>();
    // Builds the same request for each reply channel; the sender is moved in because it can answer
    // once.
    auto select = [&](pennon::Sender<std::optional<std::filesystem::path>> reply) {
        return host::SelectPathRequest{std::move(reply),
                                       games,
                                       host::DialogText::id("file-picker-select-root-movie-title"),
                                       host::DialogText::id("file-picker-select-root-movie-select"),
                                       host::DialogText::id("file-picker-select-root-movie-message"),
                                       "swf"};
    };
    rig.dialogs.open_dialog(select(std::move(tx)));
    rig.dialogs.open_dialog(host::ExportBundle{{}, *pennon_url::Url::parse("https://example.org/g/Game.swf"), {}});
    rig.frames_n(2);
    EXPECT_EQ(rig.title("select-path-dialog"), "Select Root Movie");
    EXPECT_EQ(rig.title("export-bundle-dialog"), "Export Fraymark Engine Bundle");
    ASSERT_TRUE(rig.dialogs.export_bundle_dialog);
    // Suggested from the last part of the address: Game.swf gives "Game".
    EXPECT_EQ(rig.dialogs.export_bundle_dialog->bundle_name, "Game");
    // Merely showing the dialog must not answer the requester.
    EXPECT_TRUE(rx.poll(pennon::Waker()).is_pending());

    // The newer request takes the slot: the older one's requester hears none.
    auto [tx2, rx2] = pennon::oneshot<std::optional<std::filesystem::path>>();
    rig.dialogs.open_dialog(select(std::move(tx2)));
    // No frame has run since the replacement, so the older requester must already have heard
    // within open_dialog().
    auto p = rx.poll(pennon::Waker());
    ASSERT_TRUE(p.is_ready());
    auto first = p.take();
    // Two endings count as none: the sender going away without a value, and a value sent that
    // holds no path.
    EXPECT_FALSE(first.has_value() && first->has_value());
    ASSERT_TRUE(rig.dialogs.select_path_dialog);
    // The search goes below the starting folder: games/one.swf and games/sub/two.swf are both
    // found.
    EXPECT_EQ(rig.dialogs.select_path_dialog->candidates().size(), 2u);

    // Cancel closes it, answering none; the export dialog stays.
    rig.frames_n(2);
    rig.click("select-path-dialog", "###select-path-cancel");
    EXPECT_FALSE(rig.dialogs.select_path_dialog);
    auto p2 = rx2.poll(pennon::Waker());
    ASSERT_TRUE(p2.is_ready());
    auto second = p2.take();
    EXPECT_FALSE(second.has_value() && second->has_value());
    EXPECT_TRUE(rig.dialogs.export_bundle_dialog);
}

}  // namespace
}  // namespace pennon_gui::dialogs_test
