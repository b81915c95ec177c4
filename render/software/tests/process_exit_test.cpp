// A process that drew with the CPU backend on several raster threads ends
// cleanly: the raster thread is joined when the renderer goes, and nothing the
// band threads or a thread's caches touch is destroyed under them at exit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts the child with PENNON_RASTER_THREADS=threads; its pid, or -1.
pid_t start_child(int threads) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "PENNON_RASTER_THREADS=", 22) != 0 && std::strncmp(*e, "PENNON_LOG=", 11) != 0)
            env.emplace_back(*e);
    env.push_back("PENNON_RASTER_THREADS=" + std::to_string(threads));
    env.push_back("PENNON_LOG=error");
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = EXIT_CHILD;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(ProcessExit, EndsCleanlyAfterDrawingOnSeveralRasterThreads) {
    constexpr int kRuns = 50;
    constexpr int kAtOnce = 4;
    for (int threads : {2, 4, 7}) {
        int clean = 0;
        std::vector<std::string> faults;
        for (int started = 0; started < kRuns;) {
            std::vector<pid_t> running;
            for (int k = 0; k < kAtOnce && started < kRuns; ++k, ++started) {
                const pid_t pid = start_child(threads);
                ASSERT_GT(pid, 0) << "couldn't start " << EXIT_CHILD;
                running.push_back(pid);
            }
            for (pid_t pid : running) {
                int status = 0;
                ASSERT_EQ(waitpid(pid, &status, 0), pid);
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++clean;
                else if (WIFSIGNALED(status)) faults.push_back("signal " + std::to_string(WTERMSIG(status)));
                else faults.push_back("exit " + std::to_string(WEXITSTATUS(status)));
            }
        }
        EXPECT_EQ(clean, kRuns) << threads << " raster threads; first fault: " << (faults.empty() ? "" : faults[0]);
    }
}

}  // namespace
