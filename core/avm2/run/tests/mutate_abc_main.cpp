// Mutation runs over the ABC blocks of movies: each run flips a few bytes
// inside one DoABC body (the tag lengths stay as they were) and plays the
// movie in a child process, optimiser on and then off, each with its own
// time limit, its address space capped. A child that ends by a signal or a
// non-zero status aborted:
// its ABC block is kept in the output folder, named after the movie and the
// run, for the fuzz target's regression folder. Runs are numbered from the
// seed, so a run's input is the same whatever else ran beside it.
//
//   avm2_mutate_abc [--runs N] [--seed S] [--jobs J] [--seconds T] [--keep DIR] MOVIE.swf...
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"

namespace {

struct Config {
    uint64_t runs = 3000;
    uint64_t seed = 1;
    unsigned jobs = 3;
    unsigned seconds = 10;
    std::string keep;
    std::vector<std::string> movies;
};

struct Mutant {
    size_t movie = 0;
    avm2_run::Movie data;
    size_t block = 0;
};

Mutant make_mutant(const Config& c, const std::vector<avm2_run::Movie>& movies, uint64_t run) {
    std::mt19937_64 rng(c.seed * 0x9E3779B97F4A7C15ull + run);
    Mutant m;
    m.movie = run % movies.size();
    m.data = movies[m.movie];
    m.block = rng() % m.data.abc.size();
    std::vector<uint8_t>& abc = m.data.abc[m.block];
    const unsigned flips = 1 + static_cast<unsigned>(rng() % 8);
    for (unsigned i = 0; i < flips && !abc.empty(); ++i)
        abc[rng() % abc.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    return m;
}

// The child's address space is held to what it holds now plus 1 GiB, so a
// movie that grows without end meets refusals (as scripts see them) instead
// of taking the machine's memory.
void cap_memory() {
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
}

[[noreturn]] void play(const avm2_run::Movie& movie, unsigned seconds) {
    cap_memory();
    for (const bool optimize : {true, false}) {
        avm2_run::Options options;
        options.optimize = optimize;
        options.time_limit = std::chrono::seconds(seconds);
        (void)avm2_run::run_movie(movie, options);
    }
    _exit(0);
}

std::string base_name(const std::string& path) {
    std::string b = path.substr(path.find_last_of('/') + 1);
    if (const size_t dot = b.rfind('.'); dot != std::string::npos) b.resize(dot);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    Config c;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--runs") c.runs = std::strtoull(next().c_str(), nullptr, 10);
        else if (a == "--seed") c.seed = std::strtoull(next().c_str(), nullptr, 10);
        else if (a == "--jobs")
            c.jobs = static_cast<unsigned>(std::max(1ul, std::strtoul(next().c_str(), nullptr, 10)));
        else if (a == "--seconds") c.seconds = static_cast<unsigned>(std::strtoul(next().c_str(), nullptr, 10));
        else if (a == "--keep") c.keep = next();
        else c.movies.push_back(a);
    }
    std::vector<avm2_run::Movie> movies;
    std::vector<std::string> names;
    for (const std::string& path : c.movies) {
        avm2_run::Movie m = avm2_run::read_movie(path);
        if (m.abc.empty()) continue;
        movies.push_back(std::move(m));
        names.push_back(base_name(path));
    }
    if (movies.empty()) {
        std::fprintf(stderr, "usage: %s [--runs N] [--seed S] [--jobs J] [--seconds T] [--keep DIR] MOVIE.swf...\n",
                     argv[0]);
        return 2;
    }

    struct Child {
        uint64_t run;
        std::chrono::steady_clock::time_point start;
    };
    std::map<pid_t, Child> children;
    uint64_t next_run = 0, aborts = 0, hung = 0, done = 0;
    // Both modes may each use the time limit twice (caught once, then ended).
    const auto wall_limit = std::chrono::seconds(4 * c.seconds + 30);
    const auto started = std::chrono::steady_clock::now();
    while (done < c.runs) {
        while (next_run < c.runs && children.size() < c.jobs) {
            const uint64_t run = next_run++;
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("fork");
                return 2;
            }
            if (pid == 0) {
                const Mutant m = make_mutant(c, movies, run);
                if (std::freopen("/dev/null", "w", stdout) == nullptr ||
                    std::freopen("/dev/null", "w", stderr) == nullptr)
                    _exit(3);
                play(m.data, c.seconds);
            }
            children[pid] = {run, std::chrono::steady_clock::now()};
        }
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) {
            const auto now = std::chrono::steady_clock::now();
            for (const auto& [p, ch] : children)
                if (now - ch.start > wall_limit) kill(p, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const auto it = children.find(pid);
        if (it == children.end()) continue;
        const uint64_t run = it->second.run;
        children.erase(it);
        ++done;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
        const Mutant m = make_mutant(c, movies, run);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++hung;
            std::printf("run %llu (%s): no end within %lld s\n", static_cast<unsigned long long>(run),
                        names[m.movie].c_str(), static_cast<long long>(wall_limit.count()));
            continue;
        }
        ++aborts;
        std::printf("run %llu (%s): %s %d\n", static_cast<unsigned long long>(run), names[m.movie].c_str(),
                    WIFSIGNALED(status) ? "signal" : "status",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        if (!c.keep.empty()) {
            const std::string path = c.keep + "/" + names[m.movie] + "-run" + std::to_string(run) + ".abc";
            std::ofstream out(path, std::ios::binary);
            const auto& abc = m.data.abc[m.block];
            out.write(reinterpret_cast<const char*>(abc.data()), static_cast<std::streamsize>(abc.size()));
        }
        std::fflush(stdout);
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("runs %llu, aborts %llu, no end %llu, %.0f s\n", static_cast<unsigned long long>(c.runs),
                static_cast<unsigned long long>(aborts), static_cast<unsigned long long>(hung), secs);
    return aborts == 0 && hung == 0 ? 0 : 1;
}
