/*
 * Drives the allow list, the navigator, the address filter and the mailbox with real temporary
 * files, but without a window or a browser. Rig takes the desktop's place: its Loop collects what
 * is posted, and its opener only records addresses. A question follows one path: the call returns
 * a pending future, the test takes the dialog from the mailbox, sends or drops the answer, and
 * polls again. Futures are polled by hand, so one that never completes shows as a failed
 * expectation instead of a hang.
 */
#include "desktop/host/navigator_interface.hpp"

#include "desktop/startup.hpp"
#include "support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace navigator_test {

using namespace pennon_desktop;
using namespace pennon_desktop::host;
using host_testing::LogLines;
using host_testing::Loop;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed with everything in it when the test's scope ends.
class TempDir {
public:
    TempDir() {
        // A writable array, since mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/pennon-host-XXXXXX";
        path_ = fs::path(::mkdtemp(tmpl));
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    fs::path file(const std::string& name, const std::string& text = "bytes") const {
        fs::create_directories((path_ / name).parent_path());
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // text is on disk before the path is returned.
        std::ofstream(path_ / name) << text;
        return path_ / name;
    }

private:
    fs::path path_;
};

template <class T>
pennon::Poll<T> poll_once(pennon::Future<T>& f) {
    return f.poll(pennon::Waker());
}

// For futures that must be complete by now: the empty Waker would tell nobody about a later
// change. It takes the future by value, so a named one has to be moved in.
template <class T>
T ready(pennon::Future<T> f) {
    auto p = poll_once(f);
    EXPECT_TRUE(p.is_ready());
    return p.take();
}

// The navigators it makes hold lambdas that point back to it, so it must outlive them; the tests
// declare it first for that reason. The mode is read through such a lambda, so changing the field
// affects a navigator already made.
struct Rig {
    Loop loop;
    std::vector<std::string> opened;
    OpenUrlMode mode = OpenUrlMode::Allow;
    std::unique_ptr<DesktopNavigatorInterface> make(PathAllowList list, FilesystemAccessMode fs_mode) {
        return std::make_unique<DesktopNavigatorInterface>(
            [this] { return mode; }, loop.poster(), std::move(list), fs_mode,
            [this](const pennon_url::Url& u) { opened.push_back(u.href()); });
    }
};

}  // namespace

TEST(PathAllowList, EntriesAllowWhatLiesUnderThem) {
    TempDir dir;
    auto games = dir.file("games/a.swf").parent_path();
    auto single = dir.file("other/one.txt");
    dir.file("other/two.txt");
    dir.file("gamesx/b.swf");
    auto gone = dir.path() / "gone";
    fs::create_directories(gone);
    fs::create_symlink(games, dir.path() / "link");

    PathAllowList list;
    list.add(gone);
    list.add(dir.path() / "games/../games");  // kept as given, resolved when compared
    list.add(single);
    // Removed only after it was added, so the list holds an entry that no longer resolves; the
    // check must pass over it and still reach the later ones.
    fs::remove(gone);
    // The checks run on the copy and the count on the first list, as both share their entries.
    PathAllowList clone = list;

    // "gamesx" shares its first letters with "games" but isn't the same part. A single file grants
    // nothing to its neighbour, and a missing file is refused even inside a granted folder.
    const std::pair<fs::path, bool> cases[] = {
        {games / "a.swf", true},
        {dir.path() / "link/a.swf", true},  // through a link into the folder
        {dir.path() / "gamesx/b.swf", false},
        {single, true},
        {dir.path() / "other/two.txt", false},
        {games / "missing.swf", false},
    };
    for (const auto& [path, allowed] : cases) EXPECT_EQ(clone.is_path_allowed(path), allowed) << path;
    EXPECT_EQ(list.entries().size(), 3u);
}

TEST(PathAllowList, TheMovieFolderIsNotGrantedWhenItIsTheRootOrHoldsHome) {
    TempDir dir;
    auto home = dir.path() / "home/user";
    fs::create_directories(home / "games");
    struct Case {
        fs::path movie;
        bool folder_granted;
    };
    // Only the folders matter here: the movies are never created. The first one lies in the root,
    // the second in the home folder, the third in the folder above it, and the last in a folder
    // below home, which is narrow enough to grant.
    const Case cases[] = {
        {"/movie.swf", false},
        {home / "movie.swf", false},
        {dir.path() / "home/movie.swf", false},
        {home / "games/movie.swf", true},
    };
    for (const auto& c : cases) {
        // Made afresh for each case and before the list, so it holds just the warning of that
        // case.
        LogLines log;
        auto list = movie_allow_list(c.movie, std::nullopt, home);
        auto entries = list.entries();
        bool granted = std::find(entries.begin(), entries.end(), c.movie.parent_path()) != entries.end();
        EXPECT_EQ(granted, c.folder_granted) << c.movie;
        EXPECT_NE(std::find(entries.begin(), entries.end(), c.movie), entries.end());
        const std::vector<std::string> refused{"Local files: " + c.movie.parent_path().string() +
                                               " isn't granted as the movie's folder; reads there ask"};
        EXPECT_EQ(log.lines(), c.folder_granted ? std::vector<std::string>{} : refused);
    }
}

TEST(Navigator, LocalReadsFollowTheListThenTheMode) {
    TempDir dir;
    auto allowed = dir.file("allowed/a.txt", "allowed");
    auto elsewhere = dir.file("elsewhere/b.txt", "elsewhere");
    PathAllowList list;
    list.add(allowed.parent_path());

    Rig s;
    auto deny = s.make(list, FilesystemAccessMode::Deny);
    // The list comes before the mode: a listed file opens even under Deny.
    auto a = ready(deny->check_file_access(allowed));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->read_all().value(), (std::vector<std::uint8_t>{'a', 'l', 'l', 'o', 'w', 'e', 'd'}));
    auto refused = ready(deny->check_file_access(elsewhere));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), std::make_error_code(std::errc::permission_denied));

    auto allow = s.make(list, FilesystemAccessMode::Allow);
    EXPECT_TRUE(ready(allow->check_file_access(elsewhere)));
    // Neither Deny nor Allow may leave a question in the queue.
    EXPECT_TRUE(s.loop.events().empty());

    // A missing file fails before anyone is asked.
    auto ask = s.make(list, FilesystemAccessMode::Ask);
    auto missing = ready(ask->check_file_access(dir.path() / "nope.txt"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_TRUE(s.loop.events().empty());
}

TEST(Navigator, AskingWaitsForTheAnswerAndADroppedQuestionRefuses) {
    TempDir dir;
    auto file = dir.file("x/b.txt");
    // The empty optional stands for a dialog that goes away unanswered. It compares unequal to
    // Answer::Allow, so the expectation further down covers all three cases.
    for (auto answer : {std::optional(Answer::Allow), std::optional(Answer::Refuse), std::optional<Answer>()}) {
        Rig s;
        PathAllowList list;
        auto ask = s.make(list, FilesystemAccessMode::Ask);
        auto f = ask->check_file_access(dir.path() / "x/../x/b.txt");
        EXPECT_TRUE(poll_once(f).is_pending());
        EXPECT_EQ(s.loop.events(), std::vector{PennonEvent::OpenDialog});
        auto dialog = s.loop.mailbox->take_dialog();
        ASSERT_TRUE(dialog);
        auto& request = std::get<FilesystemAccessRequest>(*dialog);
        // The question names the resolved path, not the one with ".." that the movie gave, so the
        // user judges the real place.
        EXPECT_EQ(request.path, fs::canonical(file));
        request.allow_list.add(file.parent_path());  // "remember": the player's own list grows
        EXPECT_TRUE(list.is_path_allowed(file));
        if (answer) std::move(request.answer).send(*answer);
        // Destroys the request along with its sender. In the unanswered case this is what
        // completes the future, and the result is the same error as a plain refusal.
        dialog.reset();
        auto p = poll_once(f);
        ASSERT_TRUE(p.is_ready());
        auto r = p.take();
        EXPECT_EQ(r.has_value(), answer == Answer::Allow);
        if (!r) {
            EXPECT_EQ(r.error(), std::make_error_code(std::errc::permission_denied));
        }
    }
}

// Even under Allow the kind of file is checked, and the two refusals differ: a pipe gives
// permission_denied, a folder is_a_directory.
TEST(Navigator, OnlyRegularFilesAreOpened) {
    TempDir dir;
    auto fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Rig s;
    auto allow = s.make(PathAllowList(), FilesystemAccessMode::Allow);
    // Without a writer, a pipe would block an ordinary open.
    auto r = ready(allow->check_file_access(fifo));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::make_error_code(std::errc::permission_denied));
    auto d = ready(allow->check_file_access(dir.path()));
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error(), std::make_error_code(std::errc::is_a_directory));
}

TEST(Navigator, SocketQuestionsAreAnsweredByTheDialog) {
    for (auto answer : {std::optional(Answer::Allow), std::optional(Answer::Refuse), std::optional<Answer>()}) {
        Rig s;
        auto nav = s.make(PathAllowList(), FilesystemAccessMode::Ask);
        auto f = nav->ask_socket_access("chat.games.test", 8080);
        EXPECT_TRUE(poll_once(f).is_pending());
        auto dialog = s.loop.mailbox->take_dialog();
        ASSERT_TRUE(dialog);
        // std::get throws when the mailbox holds another kind of dialog, so a wrong question fails
        // the test here.
        auto& request = std::get<NetworkAccessRequest>(*dialog);
        EXPECT_EQ(request.host, "chat.games.test");
        EXPECT_EQ(request.port, 8080);
        if (answer) std::move(request.answer).send(*answer);
        dialog.reset();
        EXPECT_EQ(ready(std::move(f)), answer == Answer::Allow);
    }
    // Nobody to ask: refused at once.
    Rig s;
    auto nav = s.make(PathAllowList(), FilesystemAccessMode::Ask);
    // With the queue gone the event can't be posted, and the future must complete with false
    // rather than stay pending.
    s.loop.queue.reset();
    EXPECT_FALSE(ready(nav->ask_socket_access("h", 1)));
}

TEST(Navigator, WebPagesFollowTheOpenUrlMode) {
    auto page = *pennon_url::Url::parse("https://games.test/news");
    Rig s;
    auto nav = s.make(PathAllowList(), FilesystemAccessMode::Ask);
    nav->navigate_to_website(page);
    EXPECT_EQ(s.opened, std::vector<std::string>{"https://games.test/news"});

    // The navigator stays the same; only the mode changes, which shows that it is read at each
    // call.
    s.mode = OpenUrlMode::Deny;
    LogLines log;
    nav->navigate_to_website(page);
    EXPECT_EQ(s.opened.size(), 1u);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"SWF tried to open a website, but opening a website is not allowed"});

    s.mode = OpenUrlMode::Confirm;
    nav->navigate_to_website(page);
    EXPECT_EQ(s.opened.size(), 1u);  // nothing opens until the dialog agrees
    auto dialog = s.loop.mailbox->take_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(std::get<OpenUrlRequest>(*dialog).url, page);

    nav->request_page_script("toggleSbS()");
    EXPECT_EQ(s.loop.mailbox->take_page_script(), "toggleSbS()");
    EXPECT_TRUE(nav->request_restart());
    // Only Confirm posted something for a page; the direct opening and the denied one left no
    // event. The three events keep the order of the calls.
    EXPECT_EQ(s.loop.events(),
              (std::vector{PennonEvent::OpenDialog, PennonEvent::RunPageScript, PennonEvent::RestartMovie}));
    s.loop.queue.reset();
    EXPECT_FALSE(nav->request_restart());
    nav->request_page_script("hideLog()");
    EXPECT_FALSE(s.loop.mailbox->take_page_script());  // dropped with its event
}

TEST(Navigator, OnlyWebAndMailAddressesReachTheSystemOpener) {
    // An accepted address comes back in normal form: the space becomes %20, and scheme and host
    // turn to lower case. The entry starting with a dash has no valid scheme, so it is refused
    // although a web address follows.
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {"https://games.test/a b", "https://games.test/a%20b"},
        {"HTTP://Games.test", "http://games.test/"},
        {"mailto:team@games.test", "mailto:team@games.test"},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"-x https://games.test", std::nullopt},
        {"smb://server/share", std::nullopt},
    };
    for (auto [url, openable] : cases)
        EXPECT_EQ(startup::openable_url(url), openable ? std::optional<std::string>(*openable) : std::nullopt) << url;
    LogLines log;
    startup::open_url("file:///etc/passwd");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{
                  "Could not open URL file:///etc/passwd: only http, https and mailto addresses are opened"});
}

// The receiver must become ready without a value, so whoever waits for the answer isn't left
// pending when no dialog can be shown.
TEST(HostMailbox, DialogsNoOneCanShowAreRefused) {
    Loop loop;
    auto [tx, rx] = pennon::oneshot<Answer>();
    ASSERT_TRUE(loop.poster().post_dialog(NetworkAccessRequest{std::move(tx), "h", 1}));
    LogLines log;
    refuse_unshown_dialogs(*loop.mailbox);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Dialog not available in this build: connect to h:1?"});
    auto p = rx.poll(pennon::Waker());
    ASSERT_TRUE(p.is_ready());
    EXPECT_FALSE(p.take().has_value());
}

}  // namespace navigator_test
