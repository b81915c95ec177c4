#include "desktop/launcher/single_instance/hand_over.hpp"
#include "desktop/launcher/single_instance/instance.hpp"
#include "desktop/launcher/single_instance/paths.hpp"
#include "desktop/launcher/single_instance/protocol.hpp"

#include "desktop/launcher/tests/scoped_env.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <fstream>

namespace pennon_launcher::single_instance::single_instance_test {
namespace {

using pennon_testlib::eventually;

TEST(VersionNumbers, Table) {
    struct Case {
        const char* text;
        std::optional<VersionTriple> triple;
    } cases[] = {
        {"8", VersionTriple{8, 0, 0}},
        {"8.1.0-beta", VersionTriple{8, 1, 0}},
        {"10.2.3.4", VersionTriple{10, 2, 3}},
        {" 8.0.9\n", VersionTriple{8, 0, 9}},
        {"4294967295.0", VersionTriple{4294967295u, 0, 0}},
        {"4294967296", std::nullopt},
        {"x.1", std::nullopt},
        {"", std::nullopt},
        {"8.", std::nullopt},
        {"8.x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(version_numbers(c.text), c.triple) << '"' << c.text << '"';
    EXPECT_LT(*version_numbers("8.0.9"), *version_numbers("8.1.0"));
    EXPECT_LT(*version_numbers("4.6.0"), *version_numbers("8.1.0"));
}

TEST(Patience, Table) {
    using namespace std::chrono_literals;
    EXPECT_EQ(patience(std::nullopt), 5s);
    EXPECT_EQ(patience(std::chrono::microseconds(3s)), 17s);
    EXPECT_EQ(patience(std::chrono::microseconds(16s)), 5s);
    EXPECT_EQ(patience(std::chrono::microseconds(25s)), 5s);
}

struct Pair {
    int a = -1, b = -1;
    Pair() {
        int fds[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        a = fds[0];
        b = fds[1];
    }
    ~Pair() {
        if (a >= 0) ::close(a);
        if (b >= 0) ::close(b);
    }
};

TEST(ReadLine, LinesAreCutTrimmedAndDecoded) {
    {
        Pair p;
        std::string long_line = "  show" + std::string(100, 'x') + "\n";
        write_text(p.a, long_line);
        auto line = read_line(p.b);
        ASSERT_TRUE(line && *line);
        EXPECT_EQ(**line, "show" + std::string(58, 'x'));
    }
    {
        Pair p;
        write_text(p.a, "quit 8.1.0 \r\nshow\n");
        EXPECT_EQ(read_line(p.b).value(), "quit 8.1.0");
        EXPECT_EQ(read_line(p.b).value(), "show");
        ::close(p.a);
        p.a = -1;
        // End of stream before any byte.
        EXPECT_EQ(read_line(p.b).value(), std::nullopt);
    }
    {
        Pair p;
        write_text(p.a, "a\xff\n");
        EXPECT_EQ(read_line(p.b).value(), "a\xef\xbf\xbd");
    }
    {
        Pair p;
        set_receive_time_out(p.b, std::chrono::milliseconds(20));
        auto line = read_line(p.b);
        ASSERT_FALSE(line);
        EXPECT_TRUE(line.error() == EAGAIN || line.error() == EWOULDBLOCK);
    }
}

TEST(SocketAddress, APathTooLongIsNoSocket) {
    EXPECT_TRUE(socket_address("/tmp/launcher.sock"));
    std::string longest(sizeof(sockaddr_un{}.sun_path) - 1, 'a');
    EXPECT_TRUE(socket_address("/" + longest.substr(1)));
    EXPECT_FALSE(socket_address("/" + longest));
    EXPECT_FALSE(socket_address(""));
}

// The launcher folder in a runtime directory of the test's own.
struct Runtime : ::testing::Test {
    testlib::TempFolder root{"launcher-single"};
    launcher_tests::ScopedEnv env;
    std::filesystem::path folder() const { return root.path / "run" / "pennon-launcher"; }
    std::string log_text() const { return testlib::read_file(root.path / "cache" / "pennon" / "log" / "launcher.log"); }
    void SetUp() override {
        env.set("HOME", root.path.string())
            .set("XDG_RUNTIME_DIR", (root.path / "run").string())
            .set("XDG_CACHE_HOME", (root.path / "cache").string());
    }
    Lock open_lock(std::filesystem::path socket = {}) {
        EXPECT_TRUE(make_private_folder(folder()));
        if (socket.empty()) socket = folder() / socket_name;
        auto lock = Lock::open(folder() / lock_name, socket, "8.1.0");
        EXPECT_TRUE(lock);
        return std::move(*lock);
    }
};

TEST_F(Runtime, TheFolderIsTheUsersAlone) {
    std::filesystem::create_directories(folder());
    ::chmod(folder().c_str(), 0777);
    ASSERT_TRUE(make_private_folder(folder()));
    struct stat st {};
    ::stat(folder().c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // A link in its place is refused.
    std::filesystem::remove(folder());
    std::filesystem::create_directory_symlink(root.path, folder());
    EXPECT_FALSE(make_private_folder(folder()));
}

// A child that sleeps until killed: a live process other than this one.
struct Sleeper {
    pid_t pid = ::fork();
    Sleeper() {
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~Sleeper() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

TEST_F(Runtime, HolderReadsTheLockFileLine) {
    Lock lock = open_lock();
    ASSERT_EQ(lock.try_lock(), true);
    say_holder(lock);
    auto self = started(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(testlib::read_file(folder() / lock_name), fmt::format("{} {}\n", ::getpid(), self->start));
    // This very process is no holder.
    EXPECT_EQ(holder(lock), std::nullopt);
    say_holder(lock, "no-socket");
    EXPECT_EQ(testlib::read_file(folder() / lock_name), fmt::format("{} {} no-socket\n", ::getpid(), self->start));

    Sleeper other;
    std::optional<Started> s;
    ASSERT_TRUE(eventually([&] { return (s = started(other.pid)) && s->start != 0; }));
    auto write_line = [&](const std::string& line) { std::ofstream(folder() / lock_name, std::ios::trunc) << line; };
    write_line(fmt::format("{} {} no-socket\n", other.pid, s->start));
    auto h = holder(lock);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->pid, other.pid);
    EXPECT_TRUE(h->no_socket);
    EXPECT_EQ(h->source, std::string("the lock file"));
    ASSERT_TRUE(h->held);
    EXPECT_LE(*h->held, s->age + std::chrono::seconds(1));
    EXPECT_EQ(describe(h).rfind(fmt::format("process {} by the lock file, started ", other.pid), 0), 0u) << describe(h);
    EXPECT_EQ(describe(std::nullopt), "its process can't be told");

    // A reused pid: the process that has it now started at another time.
    write_line(fmt::format("{} {}\n", other.pid, s->start + 1));
    EXPECT_EQ(holder(lock), std::nullopt);
    for (const char* line : {"0 5\n", "1 5\n", "", "abc 5\n", "-3 5\n"}) {
        write_line(line);
        EXPECT_EQ(holder(lock), std::nullopt) << line;
    }
}

TEST_F(Runtime, ALongSocketPathMarksTheLockFileNoSocket) {
    auto deep = root.path / std::string(120, 'd');
    Instance instance(std::make_shared<Lock>(open_lock(deep / "launcher.sock")));
    ASSERT_EQ(instance.lock()->try_lock(), true);
    EXPECT_FALSE(instance.listen([] {}, [] {}));
    EXPECT_NE(testlib::read_file(folder() / lock_name).find(" no-socket\n"), std::string::npos);
    EXPECT_NE(log_text().find("The launcher's socket can't be made (the socket's path is too long): later starts "
                              "can't show this one, and leave it"),
              std::string::npos);
}

// A listening launcher, driven over its socket.
struct Listening : Runtime {
    std::atomic<int> shows{0}, quits{0};
    std::optional<Instance> instance;
    void SetUp() override {
        Runtime::SetUp();
        instance.emplace(std::make_shared<Lock>(open_lock()));
        instance->lock()->taken = pennon_platform::now();
        ASSERT_EQ(instance->lock()->try_lock(), true);
        ASSERT_TRUE(instance->listen([this] { ++shows; }, [this] { ++quits; }));
    }
    // Sends the text, then the reply until the listener closes.
    std::string exchange(const std::string& text) {
        int fd = connect_once(folder() / socket_name);
        EXPECT_GE(fd, 0);
        write_text(fd, text);
        ::shutdown(fd, SHUT_WR);
        std::string reply;
        char c;
        while (::read(fd, &c, 1) == 1) reply += c;
        ::close(fd);
        return reply;
    }
};

TEST_F(Listening, HelloThenShowAndTheOtherLines) {
    EXPECT_EQ(exchange("hello\nshow\n"), "8.1.0\n");
    ASSERT_TRUE(eventually([&] { return shows == 1; }));
    EXPECT_EQ(exchange("showing\n"), "");
    ASSERT_TRUE(eventually([&] { return shows == 2; }));
    EXPECT_EQ(exchange("sho\n"), "");
    EXPECT_EQ(exchange("hello\n"), "8.1.0\n");
    EXPECT_EQ(exchange("hello\nquit  9.0.0 \n"), "8.1.0\n");
    ASSERT_TRUE(eventually([&] { return quits == 1; }));
    EXPECT_EQ(shows, 2);
    EXPECT_NE(log_text().find("A newer launcher (9.0.0) asked this one (8.1.0) to quit: quitting"), std::string::npos);
}

TEST_F(Listening, ASilentClientIsDroppedAfterTwoSeconds) {
    int fd = connect_once(folder() / socket_name);
    ASSERT_GE(fd, 0);
    char c;
    // The listener closes the connection: end of stream.
    EXPECT_EQ(::read(fd, &c, 1), 0);
    ::close(fd);
    EXPECT_EQ(exchange("hello\n"), "8.1.0\n");
}

TEST_F(Runtime, AQuitWhileADialogIsUpEndsTheProcessFromTheListener) {
    Lock lock = open_lock();
    ASSERT_EQ(lock.try_lock(), true);
    pid_t child = ::fork();
    if (child == 0) {
        // A launcher whose main thread waits in a modal box.
        Instance instance(std::make_shared<Lock>(std::move(lock)));
        DIALOGS = 1;
        instance.listen([] { ::_exit(3); }, [] { ::_exit(4); });
        for (;;) ::pause();
    }
    int fd = -1;
    ASSERT_TRUE(eventually([&] { return (fd = connect_once(folder() / socket_name)) >= 0; }));
    write_text(fd, "hello\nquit 9.0.0\n");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(fd);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(log_text().find("Asked to quit while a dialog is up: closing the games and ending"), std::string::npos);
}

TEST_F(Listening, APeerOfAnotherUserIsDropped) {
    if (::geteuid() != 0 || ::system("command -v runuser >/dev/null") != 0)
        GTEST_SKIP() << "needs root and runuser to connect as another user";
    // Let another user reach the socket; only the peer check stands between.
    ::chmod(root.path.c_str(), 0755);
    ::chmod((root.path / "run").c_str(), 0755);
    ::chmod(folder().c_str(), 0755);
    ::chmod((folder() / socket_name).c_str(), 0777);
    // Dropped before or after it writes: a broken pipe, a reset or no reply.
    auto command = fmt::format(
        "runuser -u nobody -- python3 -c \"import socket\n"
        "s = socket.socket(socket.AF_UNIX)\ns.connect('{}')\n"
        "try:\n s.sendall(b'hello\\nshow\\n')\n print('reply', s.recv(64))\n"
        "except OSError:\n print('dropped')\"",
        (folder() / socket_name).string());
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char buffer[128] = {};
    std::string printed(buffer, std::fread(buffer, 1, sizeof buffer - 1, out));
    ASSERT_EQ(::pclose(out), 0) << printed;
    EXPECT_TRUE(printed == "reply b''\n" || printed == "dropped\n") << printed;
    ASSERT_TRUE(eventually([&] { return log_text().find("Dropped a connection") != std::string::npos; }));
    EXPECT_EQ(shows, 0);
    // This user's own connections still work.
    EXPECT_EQ(exchange("hello\nshow\n"), "8.1.0\n");
    EXPECT_TRUE(eventually([&] { return shows == 1; }));
}

}  // namespace
}  // namespace pennon_launcher::single_instance::single_instance_test
