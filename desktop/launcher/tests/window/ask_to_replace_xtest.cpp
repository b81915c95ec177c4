// The question a new launcher asks before it ends one that holds the lock
// and doesn't answer: a modal box with the question, read and answered Yes
// or No through the accessibility bus. The box runs in a child process of
// this test binary, which tells its answer by its exit code.
#include "base/switches.hpp"
#include "desktop/launcher/single_instance/hand_over.hpp"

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

namespace pennon_launcher::single_instance {
namespace {

constexpr const char* ASK_CHILD_SWITCH = "PENNON_XTEST_ASK_TO_REPLACE";
constexpr const char* ASK_CHILD_APP = "pennon-ask-to-replace";
constexpr const char* ASK_QUESTION =
    "Orvex Games Launcher · The Fraymark Engine is already running but not responding. "
    "Close it and start a new one?";

int exit_code_of(Answer a) { return a == Answer::Yes ? 10 : a == Answer::No ? 11 : 12; }

// Runs only in the child.
TEST(AskToReplaceChild, AsksAndExitsWithTheAnswer) {
    if (!pennon::read_switch(ASK_CHILD_SWITCH)) GTEST_SKIP() << "the child's part";
    g_set_prgname(ASK_CHILD_APP);
    std::_Exit(exit_code_of(ask_to_replace(ASK_QUESTION)));
}

std::string read_fd(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

struct Asked {
    int exit_code = -1;
    nlohmann::json seen;
};

// The child asks; the reader presses `button` in its box.
Asked ask_and_press(const std::string& button) {
    Asked out;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=AskToReplaceChild.*";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(ASK_CHILD_SWITCH) + "=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return out;

    std::string reader = (std::filesystem::path(PENNON_LAUNCHER_TEST_DIR) / "window" / "atspi_read.py").string();
    std::vector<std::string> reader_args{"/usr/bin/python3", reader, "answer", ASK_CHILD_APP, button};
    std::vector<char*> reader_argv;
    for (auto& a : reader_args) reader_argv.push_back(a.data());
    reader_argv.push_back(nullptr);
    GPid reader_pid = 0;
    int out_fd = -1;
    if (!g_spawn_async_with_pipes(nullptr, reader_argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                  &reader_pid, nullptr, &out_fd, nullptr, nullptr))
        return out;
    bool reader_done = false;
    g_child_watch_add(
        reader_pid,
        [](GPid pid, gint, gpointer done) {
            g_spawn_close_pid(pid);
            *static_cast<bool*>(done) = true;
        },
        &reader_done);
    // This process turns its main loop meanwhile: the bus may ask it too.
    while (!reader_done) g_main_context_iteration(nullptr, true);
    std::string answer = read_fd(out_fd);
    ::close(out_fd);
    out.seen = nlohmann::json::parse(answer, nullptr, false);
    // A reader that didn't answer left the child's box open: end the child, so
    // the case fails on its answer instead of waiting for the time limit.
    if (!out.seen.is_object() || out.seen.contains("error")) ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
    return out;
}

TEST(AskToReplace, TheBoxAsksAndYesOrNoIsTheAnswer) {
    struct Case {
        const char* button;
        Answer answer;
    };
    for (const Case& c : {Case{"Yes", Answer::Yes}, Case{"No", Answer::No}}) {
        SCOPED_TRACE(c.button);
        Asked got = ask_and_press(c.button);
        EXPECT_EQ(got.exit_code, exit_code_of(c.answer));
        ASSERT_TRUE(got.seen.is_object()) << got.seen;
        bool question_shown = false;
        for (const auto& t : got.seen["texts"])
            if (t.get<std::string>() == ASK_QUESTION) question_shown = true;
        EXPECT_TRUE(question_shown) << got.seen;
        // A warning box: GTK names it by its level.
        EXPECT_EQ(got.seen["windows"], nlohmann::json::array({"Warning"})) << got.seen;
    }
}

}  // namespace
}  // namespace pennon_launcher::single_instance
