// Entry for every fuzz target. With file or directory arguments it replays
// them (the kept regression files run this way as ordinary tests) and prints
// the edges they reach. With --fuzz=SECONDS or --runs=COUNT it runs a
// coverage-guided fuzzer: the code under test is built with
// -fsanitize-coverage=trace-pc,trace-cmp (the "fuzz" preset), new edges or hit
// counts keep an input, and comparisons and a dictionary feed the mutator. With --merge=DIR it copies into DIR the
// inputs that add coverage, smallest first. A crash, sanitizer report, hang or
// memory overrun writes the input being run to a file to keep as a regression.
//
// clang's libFuzzer cannot be used here: clang 14 cannot compile the
// <expected> of the installed libstdc++, so the fuzzer lives on g++.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*)(void));

// Fatal sanitizer reports and huge allocations end the run and keep the input.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=2048:allocator_may_return_null=0:detect_leaks=0";
}
// The undefined-behaviour runtime is a library of its own that never calls the
// address sanitizer's death callback: it aborts, and the SIGABRT handler keeps
// the input.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:abort_on_error=1"; }

namespace {

using namespace pennon_fuzz;
namespace fs = std::filesystem;

Input read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const Input& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> list_inputs(const std::vector<std::string>& args) {
    std::vector<fs::path> files;
    for (const auto& arg : args) {
        fs::path p(arg);
        if (fs::is_directory(p)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (fs::exists(p)) {
            files.push_back(p);
        } else {
            std::fprintf(stderr, "no such input: %s\n", arg.c_str());
            std::exit(2);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string content_name(const Input& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return name;
}

// ---- the input being run, kept only in memory ------------------------------

// What the crash, timeout and memory handlers write out. Set before each run.
std::atomic<const std::uint8_t*> g_current_data{nullptr};
std::atomic<std::size_t> g_current_size{0};
const char* g_current_file = nullptr;  // when replaying a file
char g_crash_dir[4096] = ".";
std::atomic<bool> g_saved{false};

void say(const char* s) { (void)!write(2, s, std::strlen(s)); }

// Async-signal-safe: open, write and close only.
void save_current(const char* kind) {
    if (g_saved.exchange(true)) return;
    if (g_current_file) {
        say("\nfuzz: failing input: ");
        say(g_current_file);
        say("\n");
        return;
    }
    const std::uint8_t* data = g_current_data.load();
    if (!data) return;
    std::size_t size = g_current_size.load();
    char dest[4200];
    std::snprintf(dest, sizeof dest, "%s/%s-%ld", g_crash_dir, kind, static_cast<long>(getpid()));
    int fd = open(dest, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        say("\nfuzz: cannot write the input\n");
        return;
    }
    for (std::size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    say("\nfuzz: input kept as ");
    say(dest);
    say("\n");
}

void on_death() { save_current("crash"); }

struct sigaction g_previous[32];

void on_signal(int sig, siginfo_t* info, void* context) {
    save_current("crash");
    const struct sigaction& prev = g_previous[sig];
    if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
        prev.sa_sigaction(sig, info, context);
        return;
    }
    signal(sig, prev.sa_handler == SIG_IGN ? SIG_DFL : prev.sa_handler);
    raise(sig);
}

void install_handlers() {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(on_death);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction sa {};
        sa.sa_sigaction = on_signal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, &g_previous[sig]);
    }
}

// ---- one run ----------------------------------------------------------------

std::atomic<std::uint64_t> g_runs{0};
std::atomic<bool> g_in_run{false};

// Edge counts bucketed as AFL does, so a loop running 5 or 6 times is one state.
constexpr std::uint8_t bucket_of(std::uint8_t n) {
    return n == 0 ? 0 : n <= 3 ? n : n <= 7 ? 4 : n <= 15 ? 8 : n <= 31 ? 16 : n <= 127 ? 32 : 128;
}
struct Buckets {
    std::uint8_t b[256];
    constexpr Buckets() : b() {
        for (int i = 0; i < 256; ++i) b[i] = bucket_of(static_cast<std::uint8_t>(i));
    }
};
constexpr Buckets kBuckets;

struct Coverage {
    std::uint8_t seen[kMapSize] = {};
    std::size_t edges = 0;

    // Folds the last run's map into `seen` and clears it; true when something
    // is new. Reads the map a word at a time: most of it is zero.
    bool fold() {
        bool fresh = false;
        auto* words = reinterpret_cast<std::uint64_t*>(g_edges);
        for (std::size_t w = 0; w < kMapSize / 8; ++w) {
            if (words[w] == 0) continue;
            for (std::size_t i = w * 8; i < w * 8 + 8; ++i) {
                std::uint8_t b = kBuckets.b[g_edges[i]];
                if (b & ~seen[i]) {
                    if (seen[i] == 0) ++edges;
                    seen[i] |= b;
                    fresh = true;
                }
            }
            words[w] = 0;
        }
        return fresh;
    }
};

// Runs the target on an exactly sized heap copy, so the sanitizer sees a read
// past its end.
bool run_one(const Input& input, Coverage& cov) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[input.size()]);
    if (!input.empty()) std::memcpy(copy.get(), input.data(), input.size());
    g_current_size.store(input.size(), std::memory_order_relaxed);
    g_current_data.store(copy.get(), std::memory_order_release);
    g_runs.fetch_add(1, std::memory_order_relaxed);
    g_in_run.store(true, std::memory_order_relaxed);
    g_recording = true;
    LLVMFuzzerTestOneInput(copy.get(), input.size());
    g_recording = false;
    g_in_run.store(false, std::memory_order_relaxed);
    g_current_data.store(nullptr, std::memory_order_release);
    return cov.fold();
}

// ---- limits ------------------------------------------------------------------

// Ends the process when one run takes longer than `timeout` seconds or the
// peak resident size passes `rss_mb`, keeping the input.
void start_watchdog(double timeout, std::size_t rss_mb) {
    std::thread([timeout, rss_mb] {
        std::uint64_t last = ~std::uint64_t{0};
        auto since = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::size_t peak_mb = static_cast<std::size_t>(usage.ru_maxrss) / 1024;
            if (rss_mb && peak_mb > rss_mb) {
                std::fprintf(stderr, "\nfuzz: out of memory: %zu MB resident, limit %zu MB\n", peak_mb, rss_mb);
                save_current("oom");
                _exit(1);
            }
            std::uint64_t runs = g_runs.load(std::memory_order_relaxed);
            auto now = std::chrono::steady_clock::now();
            if (runs != last || !g_in_run.load(std::memory_order_relaxed)) {
                last = runs;
                since = now;
            } else if (std::chrono::duration<double>(now - since).count() >= timeout) {
                std::fprintf(stderr, "\nfuzz: timeout: one run took over %.0f s\n", timeout);
                save_current("timeout");
                _exit(1);
            }
        }
    }).detach();
}

// ---- fuzzing -----------------------------------------------------------------

struct Options {
    double seconds = -1;
    // Mutated runs after the seeds; with a fixed seed the same count walks the
    // same inputs on every machine, however fast.
    std::optional<std::uint64_t> runs;
    std::size_t max_len = 1 << 16;
    double timeout = 10;
    std::size_t rss_mb = 2048;
    std::string corpus_out;
    std::string merge_out;
    std::vector<std::string> dicts;
    std::uint64_t seed = 0;
};

void report(const char* what, std::uint64_t runs, double elapsed, const Coverage& cov, std::size_t corpus) {
    std::fprintf(stderr, "fuzz: %s %llu runs in %.0f s (%.0f/s), edges %zu, corpus %zu\n", what,
                 static_cast<unsigned long long>(runs), elapsed, elapsed > 0 ? double(runs) / elapsed : 0.0, cov.edges,
                 corpus);
}

int fuzz(const Options& opt, std::vector<Input> seeds) {
    const std::uint64_t seed =
        opt.seed ? opt.seed : (std::uint64_t{std::random_device{}()} << 32 | std::random_device{}());
    Mutator mutator(seed);
    mutator.max_len = opt.max_len;
    for (const auto& path : opt.dicts) {
        std::string error;
        if (!read_dictionary(path, mutator.dictionary, error)) {
            std::fprintf(stderr, "fuzz: %s\n", error.c_str());
            return 2;
        }
    }
    if (!opt.corpus_out.empty()) fs::create_directories(opt.corpus_out);

    Coverage cov;
    std::vector<Input> corpus;
    // Seeds smallest first, each kept only when it adds coverage.
    std::stable_sort(seeds.begin(), seeds.end(), [](const Input& a, const Input& b) { return a.size() < b.size(); });
    for (auto& s : seeds) {
        if (s.size() > opt.max_len) s.resize(opt.max_len);
        if (run_one(s, cov)) corpus.push_back(std::move(s));
    }
    if (corpus.empty()) corpus.push_back({});
    std::fprintf(stderr, "fuzz: %zu seeds, %zu kept, edges %zu, %zu dictionary words, --seed=%llu\n", seeds.size(),
                 corpus.size(), cov.edges, mutator.dictionary.size(), static_cast<unsigned long long>(seed));

    auto start = std::chrono::steady_clock::now();
    auto last_report = start;
    std::uint64_t runs = 0;
    Input input;
    input.reserve(opt.max_len);
    double elapsed = 0;
    for (;;) {
        // The clock every run: some targets take a fifth of a second a run.
        {
            auto now = std::chrono::steady_clock::now();
            elapsed = std::chrono::duration<double>(now - start).count();
            if (opt.seconds >= 0 && elapsed >= opt.seconds) break;
            if (opt.runs && runs >= *opt.runs) break;
            if (now - last_report >= std::chrono::seconds(10)) {
                last_report = now;
                report("at", runs, elapsed, cov, corpus.size());
            }
        }
        // Newer entries a little more often: they sit at the edge of what is known.
        std::size_t n = corpus.size();
        std::size_t pick = mutator.pick(2) ? mutator.pick(n) : n - 1 - mutator.pick(std::min<std::size_t>(n, 16));
        input.assign(corpus[pick].begin(), corpus[pick].end());
        mutator.mutate(input, corpus[mutator.pick(n)]);
        ++runs;
        if (run_one(input, cov)) {
            corpus.push_back(input);
            if (!opt.corpus_out.empty()) write_file(fs::path(opt.corpus_out) / content_name(input), input);
        }
    }
    report("done, no crash:", runs, elapsed, cov, corpus.size());
    return 0;
}

// Keeps the inputs that add coverage, smallest first, as files named by content.
int merge(const Options& opt, const std::vector<fs::path>& files) {
    std::vector<std::pair<std::uintmax_t, fs::path>> sized;
    for (const auto& f : files) sized.emplace_back(fs::file_size(f), f);
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    fs::create_directories(opt.merge_out);
    Coverage cov;
    std::size_t kept = 0;
    for (const auto& [size, path] : sized) {
        Input bytes = read_file(path);
        if (bytes.size() > opt.max_len) continue;
        if (run_one(bytes, cov)) {
            write_file(fs::path(opt.merge_out) / content_name(bytes), bytes);
            ++kept;
        }
    }
    std::fprintf(stderr, "fuzz: merge kept %zu of %zu inputs, edges %zu\n", kept, files.size(), cov.edges);
    return 0;
}

int replay(const std::vector<fs::path>& files) {
    Coverage cov;
    for (const auto& f : files) {
        Input bytes = read_file(f);
        std::string name = f.string();
        g_current_file = name.c_str();
        run_one(bytes, cov);
        g_current_file = nullptr;
    }
    std::printf("replayed %zu inputs, edges %zu\n", files.size(), cov.edges);
    return 0;
}

void usage() {
    std::fprintf(stderr,
                 "usage: TARGET [options] FILE_OR_DIR...\n"
                 "  (no mode)            replay the inputs\n"
                 "  --fuzz=SECONDS       fuzz from the inputs as seeds\n"
                 "  --runs=COUNT         fuzz for this many runs (with --fuzz: whichever ends first)\n"
                 "  --merge=DIR          copy the inputs that add coverage into DIR\n"
                 "  --dict=FILE          dictionary words (repeatable)\n"
                 "  --crash-dir=DIR      where a failing input is written (.)\n"
                 "  --corpus-out=DIR     where inputs with new coverage are written\n"
                 "  --max-len=BYTES      largest input (65536)\n"
                 "  --timeout=SECONDS    longest run (10)\n"
                 "  --rss-limit-mb=MB    largest peak resident size (2048, 0: none)\n"
                 "  --seed=N             random seed\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Targets log on bad input; a line per run would cost more than the run.
    setenv("PENNON_LOG", "off", 1);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    Options opt;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string_view flag) { return std::string(a.substr(flag.size())); };
        if (a.starts_with("--fuzz=")) opt.seconds = std::atof(value("--fuzz=").c_str());
        else if (a.starts_with("--runs=")) opt.runs = std::strtoull(value("--runs=").c_str(), nullptr, 10);
        else if (a.starts_with("--merge=")) opt.merge_out = value("--merge=");
        else if (a.starts_with("--dict=")) opt.dicts.push_back(value("--dict="));
        else if (a.starts_with("--max-len=")) opt.max_len = std::strtoull(value("--max-len=").c_str(), nullptr, 10);
        else if (a.starts_with("--crash-dir="))
            std::snprintf(g_crash_dir, sizeof g_crash_dir, "%s", value("--crash-dir=").c_str());
        else if (a.starts_with("--corpus-out=")) opt.corpus_out = value("--corpus-out=");
        else if (a.starts_with("--timeout=")) opt.timeout = std::atof(value("--timeout=").c_str());
        else if (a.starts_with("--rss-limit-mb="))
            opt.rss_mb = std::strtoull(value("--rss-limit-mb=").c_str(), nullptr, 10);
        else if (a.starts_with("--seed=")) opt.seed = std::strtoull(value("--seed=").c_str(), nullptr, 10);
        else if (a.starts_with("--")) {
            usage();
            return 2;
        } else paths.emplace_back(a);
    }
    auto files = list_inputs(paths);
    install_handlers();

    if (opt.seconds < 0 && !opt.runs && opt.merge_out.empty()) return replay(files);

    start_watchdog(opt.timeout, opt.rss_mb);
    if (!opt.merge_out.empty()) return merge(opt, files);
    std::vector<Input> seeds;
    for (const auto& f : files) seeds.push_back(read_file(f));
    return fuzz(opt, std::move(seeds));
}
