/*
 * Checks the desktop UI backend, the file selections and the dialogs behind them. Most tests build
 * a backend from a Rig, whose fakes record what the backend asks for and supply the answers. File
 * dialogs are followed from the request through the shower's answer to the files read on another
 * thread, which is why their futures are polled with await. The GTK tests show real dialogs and
 * answer them through a hook, so they need a display, while the tests named NoDisplay expect that
 * there is none.
 */
#include "desktop/host/ui_backend.hpp"

#include "desktop/global_preferences.hpp"
#include "desktop/host/file_selection.hpp"
#include "desktop/host/navigator_interface.hpp"
#include "support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <cstring>

#include <atomic>
#include <deque>
#include <fstream>

#include "testlib/wait/eventually.hpp"

namespace ui_backend_test {

using namespace pennon_desktop;
using namespace pennon_desktop::host;
using host_testing::LogLines;
using host_testing::Loop;
namespace fs = std::filesystem;

namespace {

// A clipboard that was never set holds nullopt, which differs from one holding an empty text. The
// backend has to report both as having nothing to offer.
class FakeClipboard final : public Clipboard {
public:
    std::optional<std::string> held;
    std::optional<std::string> text() override { return held; }
    void set_text(const std::string& t) override { held = t; }
};

// Answers each dialog with the queued answer; may open another dialog while it starts one.
class FakeShower final : public DialogShower {
public:
    std::vector<DialogRequest> shown;
    std::deque<DialogAnswer> answers;
    std::function<void()> while_starting;
    // The request is recorded first, so shown counts the dialogs that got as far as the shower.
    // The hook then runs while the backend is still inside its start step, which lets a test ask
    // for a second dialog at that very moment.
    void show(DialogRequest dialog, pennon::Sender<DialogAnswer> answer) override {
        shown.push_back(std::move(dialog));
        if (while_starting) while_starting();
        if (answers.empty()) return;  // the sender is dropped: cancelled
        // Sent before show returns, so the answer is already waiting when the backend builds its
        // future. Queued answers are used up in order, one for each dialog.
        std::move(answer).send(std::move(answers.front()));
        answers.pop_front();
    }
};

// The parts made here capture this, so a rig has to stay in place and outlive its backends.
// Backends from one rig share its loop, clipboard and shower, but each gets a FilePickerData of
// its own, so a dialog starting in one doesn't block the other.
struct Rig {
    Loop loop;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeShower> shower = std::make_shared<FakeShower>();
    OpenUrlMode mode = OpenUrlMode::Confirm;
    bool press_ok = false;
    std::vector<std::string> confirmed, opened;
    std::vector<bool> fullscreen;
    std::unique_ptr<DesktopUiBackend> make(bool main = true) {
        UiBackendParts parts;
        // Reads the field at each call, so a test may change mode after the backend is made.
        parts.open_url_mode = [this] { return mode; };
        parts.language = [] { return pennon_core::LanguageId{"sr", "Latn", "RS", {}}; };
        parts.clipboard = clipboard;
        parts.set_fullscreen = [this](bool on) { fullscreen.push_back(on); };
        parts.confirm = [this](const std::string& title, const std::string& text) {
            confirmed.push_back(title + "|" + text);
            return press_ok;
        };
        parts.open_url = [this](const pennon_url::Url& u) { opened.push_back(u.href()); };
        parts.file_picker = std::make_shared<FilePickerData>();
        parts.file_picker->shower = shower;
        parts.is_main_player = main;
        return std::make_unique<DesktopUiBackend>(loop.poster(), std::move(parts));
    }
};

class TempDir {
public:
    TempDir() {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char tmpl[] = "/tmp/pennon-ui-XXXXXX";
        path_ = fs::path(::mkdtemp(tmpl));
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path file(const std::string& name, const std::string& text) const {
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before the path is handed out.
        std::ofstream(path_ / name) << text;
        return path_ / name;
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Polls until the future is ready (the files are read on a thread of their own).
template <class T>
T await(pennon::Future<T>& f) {
    // An optional, so that T needs no default constructor and the loop can tell whether a result
    // has come.
    std::optional<T> out;
    EXPECT_TRUE(pennon_testlib::eventually([&] {
        // The empty waker wakes nobody. That is enough here, because the loop asks again by
        // itself, and it stops once the result has been taken.
        auto p = f.poll(pennon::Waker());
        if (p.is_ready()) out.emplace(p.take());
        return out.has_value();
    }));
    return std::move(*out);
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(UiBackend, MessagesArePostedAsDialogs) {
    Rig s;
    auto ui = s.make();
    ui->message("");
    EXPECT_EQ(s.loop.events(), std::vector{PennonEvent::OpenDialog});
    // The event only says that a dialog is waiting. The request itself travels through the
    // mailbox, so both have to be checked.
    auto d = s.loop.mailbox->take_dialog();
    ASSERT_TRUE(d);
    const auto& m = std::get<MessageRequest>(*d);
    // A movie's message is shown as it stands, even when empty. The load failure below carries
    // message ids in both its title and its text.
    EXPECT_FALSE(m.title.message_id);
    EXPECT_EQ(m.title.text, "Orvex Games Launcher \u00b7 The Fraymark Engine");
    EXPECT_EQ(m.text.text, "");

    // Only the main player's failure also posts MovieLoadFailed, and it must come before the
    // dialog's event. Another player's failure gives the dialog alone.
    for (bool main : {true, false}) {
        Rig t;
        // The backend is gone at the end of this statement. What it posted stays in the rig's
        // queue and mailbox.
        t.make(main)->display_root_movie_download_failed_message(true, "404");
        auto expected = main ? std::vector{PennonEvent::MovieLoadFailed, PennonEvent::OpenDialog}
                             : std::vector{PennonEvent::OpenDialog};
        EXPECT_EQ(t.loop.events(), expected);
        auto failed = t.loop.mailbox->take_dialog();
        ASSERT_TRUE(failed);
        const auto& f = std::get<MessageRequest>(*failed);
        EXPECT_TRUE(f.title.message_id && f.text.message_id);
        EXPECT_EQ(f.title.text, "message-dialog-root-movie-load-error-title");
        EXPECT_EQ(f.text.text, "message-dialog-root-movie-load-error-description");
    }
}

TEST(UiBackend, PointerClipboardFullScreenAndLanguage) {
    Rig s;
    auto ui = s.make();
    EXPECT_TRUE(ui->mouse_visible());
    ui->set_mouse_visible(false);
    EXPECT_FALSE(ui->mouse_visible());
    ui->set_mouse_cursor(pennon_core::MouseCursor::Hand);
    EXPECT_EQ(ui->mouse_cursor(), pennon_core::MouseCursor::Hand);

    EXPECT_EQ(ui->clipboard_content(), "");
    EXPECT_FALSE(ui->clipboard_available());
    ui->set_clipboard_content("");
    EXPECT_EQ(ui->clipboard_content(), "");
    EXPECT_FALSE(ui->clipboard_available());  // an empty text isn't offered
    ui->set_clipboard_content("copied");
    EXPECT_TRUE(ui->clipboard_available());
    EXPECT_EQ(ui->clipboard_content(), "copied");

    EXPECT_TRUE(ui->set_fullscreen(true));
    // The result tells whether the request was refused, not which state was asked for, so leaving
    // full screen gives true as well.
    EXPECT_TRUE(ui->set_fullscreen(false));
    EXPECT_EQ(s.fullscreen, (std::vector<bool>{true, false}));
    EXPECT_EQ(ui->language(), (pennon_core::LanguageId{"sr", "Latn", "RS", {}}));
    EXPECT_TRUE(ui->device_font_query_spare());
    EXPECT_EQ(ui->font_glyph_release(), pennon_core::GlyphRelease::Level2);
}

// Device and fallback fonts answer from the system's fonts; each backend
// keeps its own registrations.
TEST(UiBackend, FontsComeFromTheSystemsFaces) {
    Rig s;
    auto ui = s.make();
    std::vector<pennon_core::FontDefinition> got;
    auto reg = [&](pennon_core::FontDefinition d) { got.push_back(std::move(d)); };
    // The face is registered under the name that was asked for, in lower case here, because the
    // movie looks it up by that name. The test needs DejaVu Sans to be installed.
    ui->load_device_font({"dejavu sans", false, false}, reg);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "dejavu sans");
    ASSERT_TRUE(got[0].data);
    EXPECT_FALSE(got[0].data->empty());
    const auto sorted = ui->sort_device_fonts({"DejaVu Sans", false, false}, reg);
    ASSERT_FALSE(sorted.empty());
    EXPECT_EQ(got.size(), 1u);  // a sorted face loads when asked for
    ui->load_sorted_device_font(sorted[0], reg);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].name, sorted[0].name);
    EXPECT_TRUE(ui->sort_device_fonts({"DejaVu Sans", false, false}, reg).size() == sorted.size());
    // Loading the same sorted face twice registers it once, so the count stays at two. The backend
    // remembers what it has handed over.
    ui->load_sorted_device_font(sorted[0], reg);
    EXPECT_EQ(got.size(), 2u);
    // U+30A2 is a katakana letter, so an installed face has to cover it. The family "x" is only
    // the starting point of the search, and the face found is registered under the name that is
    // returned.
    auto kana = ui->load_fallback_font_for_char({"x", false, false}, U'\u30a2', std::nullopt, reg);
    ASSERT_TRUE(kana);
    EXPECT_EQ(got.back().name, kana->name);
    // Another player's backend hands its faces over again.
    auto other = s.make(false);
    std::vector<pennon_core::FontDefinition> again;
    auto reg_again = [&](pennon_core::FontDefinition d) { again.push_back(std::move(d)); };
    auto other_sorted = other->sort_device_fonts({"DejaVu Sans", false, false}, reg_again);
    ASSERT_FALSE(other_sorted.empty());
    other->load_sorted_device_font(other_sorted[0], reg_again);
    EXPECT_EQ(again.size(), 1u);
}

TEST(UiBackend, UnsupportedVideoOpensByTheMode) {
    const std::string video = "https://video.test/clip.flv";
    struct Case {
        OpenUrlMode mode;
        std::string url;
        bool ok;
        bool asked, opened;
        std::string log;
    };
    // The rows fix the order of the checks. A javascript address is refused before the mode is
    // looked at, so even Allow doesn't let it through. Deny refuses without asking, although
    // press_ok is true in that row, and only Confirm lets the answer decide.
    const Case cases[] = {
        {OpenUrlMode::Allow, "javascript:play()", true, false, false,
         "SWF tried to run a script on desktop, but javascript calls are not allowed"},
        {OpenUrlMode::Confirm, "javascript:play()", true, false, false,
         "SWF tried to run a script on desktop, but javascript calls are not allowed"},
        {OpenUrlMode::Deny, video, true, false, false,
         "SWF tried to open a website, but opening a website is not allowed"},
        {OpenUrlMode::Allow, video, true, false, true, ""},
        {OpenUrlMode::Confirm, video, true, true, true, ""},
        {OpenUrlMode::Confirm, video, false, true, false,
         "SWF tried to open a website, but the user declined the request"},
    };
    for (const auto& c : cases) {
        Rig s;
        s.mode = c.mode;
        s.press_ok = c.ok;
        LogLines log;
        s.make()->display_unsupported_video(c.url);
        EXPECT_EQ(s.confirmed.size(), c.asked ? 1u : 0u) << c.url;
        if (c.asked) {
            EXPECT_EQ(s.confirmed[0], "Open website?|The SWF file wants to open the website " + video);
        }
        // The address reaches the browser as the parsed URL's text, which for this video is the
        // same as what the movie gave.
        EXPECT_EQ(s.opened, c.opened ? std::vector{video} : std::vector<std::string>{}) << c.url;
        auto lines = log.lines();
        EXPECT_EQ(lines, c.log.empty() ? std::vector<std::string>{} : std::vector{c.log}) << c.url;
    }
}

TEST(FileDialogs, ChosenFilesArriveRead) {
    TempDir dir;
    auto a = dir.file("save.sol.txt", "first");
    auto b = dir.file("b", "second");
    Rig s;
    auto ui = s.make();
    // Queued before the dialog is asked for, since the fake answers while it is being shown.
    s.shower->answers.push_back(std::vector{a});
    auto f = ui->display_file_open_dialog({{"Text", "*.txt;*.sol", std::nullopt}, {"Any", "*.*", std::nullopt}});
    ASSERT_TRUE(f);
    ASSERT_EQ(s.shower->shown.size(), 1u);
    const auto& dialog = s.shower->shown[0];
    EXPECT_EQ(dialog.kind, DialogRequest::Kind::Open);
    ASSERT_EQ(dialog.filters.size(), 2u);
    // One filter may hold several patterns: "*.txt;*.sol" becomes the two extensions txt and sol,
    // without star or dot.
    EXPECT_EQ(dialog.filters[0].extensions, (std::vector<std::string>{"txt", "sol"}));
    auto r = await(*f);
    // There are two layers: r says that the dialog went through without an error, and *r that a
    // file was chosen.
    ASSERT_TRUE(r && *r);
    const auto& sel = **r;
    EXPECT_EQ(sel->file_name(), "save.sol.txt");
    EXPECT_EQ(sel->file_type(), ".txt");
    EXPECT_EQ(sel->size(), 5u);
    EXPECT_EQ(text_of(sel->contents()), "first");
    EXPECT_TRUE(sel->modification_time());

    // The order of the choice is kept: b comes first here although a was made first, and the
    // contents below have to follow.
    s.shower->answers.push_back(std::vector{b, a});
    auto m = ui->display_file_open_dialog_multiple({});
    ASSERT_TRUE(m);
    EXPECT_TRUE(s.shower->shown.back().filters.empty());
    auto many = await(*m);
    ASSERT_TRUE(many && *many);
    ASSERT_EQ((*many)->size(), 2u);
    EXPECT_EQ(text_of((**many)[0]->contents()), "second");
    EXPECT_EQ((**many)[0]->file_type(), std::nullopt);
    EXPECT_EQ(text_of((**many)[1]->contents()), "first");
}

TEST(FileDialogs, CancelledDialogsGiveNothing) {
    Rig s;
    auto ui = s.make();
    // No answer is queued, so the fake drops its sender. The second dialog is cancelled with an
    // explicit nullopt, and both ways have to end as a success that holds nothing.
    auto f = ui->display_file_open_dialog({});
    auto r = await(*f);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
    s.shower->answers.push_back(std::nullopt);
    auto m = ui->display_file_open_dialog_multiple({});
    auto many = await(*m);
    ASSERT_TRUE(many);
    EXPECT_FALSE(*many) << "cancelled, not an empty choice";
}

TEST(FileDialogs, ADialogAskedForWhileOneIsStartingIsRefused) {
    Rig s;
    auto ui = s.make();
    std::optional<bool> inner_refused;
    // Runs inside the shower's show, before the outer dialog has finished starting. The inner
    // request must come back without a future and must not reach the shower, so shown stays at one
    // entry.
    s.shower->while_starting = [&] {
        if (!inner_refused) inner_refused = !ui->display_file_open_dialog({}).has_value();
    };
    auto f = ui->display_file_save_dialog("save.txt", "Save your game");
    ASSERT_TRUE(f);
    EXPECT_EQ(inner_refused, true);
    EXPECT_EQ(s.shower->shown.size(), 1u);
    EXPECT_EQ(s.shower->shown[0].file_name, "save.txt");
    EXPECT_EQ(s.shower->shown[0].title, "Save your game");
    // Once the first one has started, the next opens.
    s.shower->while_starting = nullptr;
    // A future comes back although no answer is queued. A refused dialog gives no future, while a
    // cancelled one gives a future that ends with nothing.
    EXPECT_TRUE(ui->display_file_open_dialog({}));
}

TEST(FileSelection, NamesTypesAndWrites) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string file_name;
        std::optional<std::string> type;
    };
    // The type runs from the last dot to the end, so a.b.png gives .png and end. gives a lone dot.
    // A dot that only opens the name starts no type. The byte 0xff isn't valid UTF-8, so that name
    // comes back empty, yet its type is still found.
    const Case cases[] = {
        {"a.b.png", "a.b.png", ".png"}, {".hidden", ".hidden", std::nullopt},
        {"end.", "end.", "."},          {"plain", "plain", std::nullopt},
        {"\xff.txt", "", ".txt"},
    };
    for (const auto& c : cases) {
        auto s = DesktopFileSelection::read(dir.file(c.name, "x"));
        EXPECT_EQ(s.file_name(), c.file_name) << c.name;
        EXPECT_EQ(s.file_type(), c.type) << c.name;
    }
    LogLines log;
    // A save's new file is the one it is about to make: no error for it.
    using Chosen = DesktopFileSelection::Chosen;
    auto save = DesktopFileSelection::read(dir.path() / "new.sav", Chosen::ToSave);
    // No size at all, not zero: the file doesn't exist yet, and a size of 0 would stand for an
    // empty file.
    EXPECT_EQ(save.size(), std::nullopt);
    EXPECT_TRUE(save.contents().empty());
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    // Writing makes the file and also refreshes the selection, so the size and contents below are
    // the new ones without another read.
    EXPECT_TRUE(save.write_and_refresh(std::vector<std::uint8_t>{'o', 'k'}));
    EXPECT_EQ(save.size(), 2u);
    EXPECT_EQ(text_of(save.contents()), "ok");
    EXPECT_TRUE(log.lines().empty());
    // A file to open that isn't there, and a save into a folder that isn't,
    // are each told once.
    const auto missing = dir.path() / "missing.sav", nowhere_path = dir.path() / "missing_dir" / "x.sav";
    auto opened = DesktopFileSelection::read(missing, Chosen::ToOpen);
    // ToSave forgives a missing file but not a missing folder, because the save couldn't make the
    // file there.
    auto nowhere = DesktopFileSelection::read(nowhere_path, Chosen::ToSave);
    EXPECT_TRUE(opened.contents().empty());
    ASSERT_EQ(log.lines().size(), 2u);
    // A find from position 0 that gives 0 means that the line starts with this text. The reason
    // after the colon is left open.
    EXPECT_EQ(log.lines()[0].rfind("Error opening file " + missing.string() + ": ", 0), 0u) << log.lines()[0];
    EXPECT_EQ(log.lines()[1].rfind("Error opening file " + nowhere_path.string() + ": ", 0), 0u) << log.lines()[1];
    // A save over a file that is there reads it first, saying nothing.
    auto again = DesktopFileSelection::read(dir.path() / "new.sav", Chosen::ToSave);
    EXPECT_EQ(text_of(again.contents()), "ok");
    EXPECT_EQ(log.lines().size(), 2u);
    // A place that cannot be written says so.
    auto written = nowhere.write_and_refresh(std::vector<std::uint8_t>{'n', 'o'});
    ASSERT_FALSE(written);
    EXPECT_EQ(fmt::format("{}", written.error()), std::strerror(ENOENT));
    // A failed write leaves the selection as it was, still without a size.
    EXPECT_EQ(nowhere.size(), std::nullopt);
}

// Under a virtual display: the GTK dialog is shown and answered.
TEST(GtkDialogs, AShownDialogAnswersWithTheChosenFile) {
    TempDir dir;
    auto a = dir.file("pick.txt", "picked");
    // Static, because the hook and the timer callback capture nothing and still have to reach the
    // path.
    static fs::path wanted;
    wanted = a;
    // The chooser takes an answer only once its folder has loaded and the file
    // is selected: the user's click is made when the selection shows it.
    set_gtk_dialog_shown_hook([](void* dialog) {
        gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), wanted.c_str());
        g_timeout_add(
            10,
            [](gpointer d) -> gboolean {
                auto* chooser = GTK_FILE_CHOOSER(d);
                // GTK hands over a string of its own that must be freed, or null while nothing is
                // selected. g_free takes null as well, so one call serves both cases.
                gchar* selected = gtk_file_chooser_get_filename(chooser);
                bool ready = selected != nullptr && wanted == selected;
                g_free(selected);
                if (!ready) {
                    // A selection made before the folder has loaded may be lost, so it is made
                    // again at each tick until it shows.
                    gtk_file_chooser_select_filename(chooser, wanted.c_str());
                    return G_SOURCE_CONTINUE;
                }
                gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
                // The timer ends with the response. Another tick would use a dialog that may
                // already be destroyed.
                return G_SOURCE_REMOVE;
            },
            dialog);
    });
    auto [tx, rx] = pennon::oneshot<DialogAnswer>();
    gtk_dialogs()->show({DialogRequest::Kind::Open, {{"Text", {"txt"}}}, {}, {}}, std::move(tx));
    std::optional<std::expected<DialogAnswer, pennon::Canceled>> got;
    ASSERT_TRUE(pennon_testlib::eventually([&] {
        auto p = rx.poll(pennon::Waker());
        if (p.is_ready()) got.emplace(p.take());
        return got.has_value();
    }));
    // The hook would otherwise act on the next dialog shown in this process.
    set_gtk_dialog_shown_hook(nullptr);
    // The layers are peeled in turn: *got says that the sender wasn't dropped, **got that the
    // dialog wasn't cancelled, and ***got is the list of paths.
    ASSERT_TRUE(*got && **got);
    EXPECT_EQ(***got, std::vector<fs::path>{a});
}

// The dialog is destroyed before its answer is sent: the asker may end the
// process on the answer, and the dialog's end still lays text out.
TEST(GtkDialogs, TheDialogIsGoneWhenItsAnswerIsSent) {
    static std::atomic<bool> destroyed{false};
    set_gtk_dialog_shown_hook([](void* dialog) {
        // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK can cast.
        g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { destroyed = true; }), nullptr);
        // Answers from the main loop's next idle moment and not from inside the hook, so the
        // dialog has finished being shown by then.
        g_idle_add(
            [](gpointer d) -> gboolean {
                gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
                return G_SOURCE_REMOVE;
            },
            dialog);
    });
    // Woken on the GTK thread as the answer is sent: 1 with the dialog still there, 2 once it is gone.
    struct Seen final : pennon::WakeSink {
        std::atomic<int> answered{0};
        void post(pennon::TaskId) override { answered = destroyed ? 2 : 1; }
    };
    auto seen = std::make_shared<Seen>();
    auto [tx, rx] = pennon::oneshot<DialogAnswer>();
    // This first poll leaves the waker with the receiver. It has to come before the dialog is
    // shown, or the answer could be sent with nobody to wake.
    ASSERT_FALSE(rx.poll(pennon::Waker(seen, 1)).is_ready());
    gtk_dialogs()->show({DialogRequest::Kind::Open, {}, {}, {}, {}, {}}, std::move(tx));
    ASSERT_TRUE(pennon_testlib::eventually([&] { return seen->answered.load() != 0; }));
    set_gtk_dialog_shown_hook(nullptr);
    EXPECT_EQ(seen->answered.load(), 2);
    auto p = rx.poll(pennon::Waker());
    ASSERT_TRUE(p.is_ready());
    auto answer = p.take();
    EXPECT_TRUE(answer && !*answer) << "an answer other than cancel";
}

// Without a display: logged and cancelled.
TEST(GtkDialogsNoDisplay, Cancel) {
    LogLines log;
    auto [tx, rx] = pennon::oneshot<DialogAnswer>();
    gtk_dialogs()->show({DialogRequest::Kind::Save, {}, "a", "b"}, std::move(tx));
    auto p = rx.poll(pennon::Waker());
    // Ready at the first poll, so show has settled the answer before returning. The sender was
    // used and not dropped: answer holds a value, and that value is a cancel.
    ASSERT_TRUE(p.is_ready());
    auto answer = p.take();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Dialog not available in this build: save file"});
}

// The factories on real preferences, without a display: the confirmation box
// and the file dialog can't be shown, so both answer no.
TEST(FactoriesNoDisplay, BackendsDecline) {
    TempDir dir;
    Opt opt;
    // An empty folder, so the preferences are the defaults. The log lines below show that the
    // default mode is to ask.
    opt.config = dir.path();
    auto prefs = GlobalPreferences::load(opt);
    ASSERT_TRUE(prefs);
    Loop loop;
    // The plain nullptr picks the overload that takes an SDL_Window pointer. Without a window the
    // backend gets no full-screen function, and set_fullscreen further down still succeeds.
    auto ui = make_ui_backend(*prefs, loop.poster(), nullptr, process_file_picker(), true);
    LogLines log;
    ui->display_unsupported_video("https://video.test/a.flv");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Dialog not available in this build: Open website?",
                                        "SWF tried to open a website, but the user declined the request"}));
    auto f = ui->display_file_open_dialog({});
    ASSERT_TRUE(f);
    auto r = await(*f);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
    EXPECT_TRUE(ui->set_fullscreen(true));

    // With an empty allow list and the mode Deny nobody needs to be asked, so the refusal is there
    // at the first poll.
    auto nav = make_navigator_interface(*prefs, loop.poster(), PathAllowList(), FilesystemAccessMode::Deny);
    auto read = nav->check_file_access(dir.path());
    auto p = read.poll(pennon::Waker());
    ASSERT_TRUE(p.is_ready());
    EXPECT_EQ(p.take().error(), std::make_error_code(std::errc::permission_denied));
}

}  // namespace ui_backend_test
