// The launcher whose page can't be shown: its message box, read and answered
// through the accessibility bus, and its exit code 70. The box runs in a
// child process of this test binary, since the path ends its process.
#include "base/switches.hpp"
#include "desktop/launcher/window/page_unavailable.hpp"
#include "testlib/files/temp_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace pennon_launcher {
namespace {

constexpr const char* CHILD_SWITCH = "PENNON_XTEST_PAGE_UNAVAILABLE";
constexpr const char* CHILD_APP = "pennon-page-unavailable";

// Runs only in the child.
TEST(PageUnavailableChild, ShowsTheBoxAndExits) {
    if (!pennon::read_switch(CHILD_SWITCH)) GTEST_SKIP() << "the child's part";
    g_set_prgname(CHILD_APP);
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << (display ? display : "no DISPLAY");
    page_unavailable(nullptr, "the web view can't be made");
}

std::string read_all(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

TEST(PageUnavailable, MessageBoxThenExitCode70) {
    testlib::TempFolder dir("lnchweb-unavailable");
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=PageUnavailableChild.*";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(CHILD_SWITCH) + "=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int err[2];
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);

    std::string reader = (std::filesystem::path(PENNON_LAUNCHER_TEST_DIR) / "window" / "atspi_read.py").string();
    // The reader runs while this process turns its main loop: a process whose
    // windows the bus knows must answer its questions.
    std::vector<std::string> reader_args{"/usr/bin/python3", reader, "answer", CHILD_APP, "No"};
    std::vector<char*> reader_argv;
    for (auto& a : reader_args) reader_argv.push_back(a.data());
    reader_argv.push_back(nullptr);
    GPid reader_pid = 0;
    int out_fd = -1;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, reader_argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                         nullptr, &reader_pid, nullptr, &out_fd, nullptr, nullptr));
    bool reader_done = false;
    g_child_watch_add(
        reader_pid,
        [](GPid pid, gint, gpointer done) {
            g_spawn_close_pid(pid);
            *static_cast<bool*>(done) = true;
        },
        &reader_done);
    while (!reader_done) g_main_context_iteration(nullptr, true);
    std::string answer = read_all(out_fd);
    ::close(out_fd);
    auto j = nlohmann::json::parse(answer, nullptr, false);
    // A reader that didn't answer left the child's box open: end the child, so
    // the test fails on the answer instead of waiting for its time limit.
    if (!j.is_object() || j.contains("error")) ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Helpers the child started may still hold the pipe: read what is there.
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    std::string stderr_text = read_all(err[0]);
    ::close(err[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 70);
    EXPECT_NE(stderr_text.find("Couldn't show the launcher page: the web view can't be made\n"), std::string::npos)
        << stderr_text;
    ASSERT_TRUE(j.is_object()) << answer;
    bool text_found = false;
    for (const auto& t : j["texts"])
        if (t.get<std::string>().starts_with("Orvex Games Launcher · The Fraymark Engine couldn't show its page.\n\n"
                                             "the web view can't be made\n\nPlease report this"))
            text_found = true;
    EXPECT_TRUE(text_found) << answer;
    // An error box: GTK names it by its level.
    EXPECT_EQ(j["windows"], nlohmann::json::array({"Error"})) << answer;
}

}  // namespace
}  // namespace pennon_launcher
