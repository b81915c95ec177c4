// Entry for every fuzz target. With file or directory arguments it replays
// them (the kept regression files run this way as ordinary tests). With
// --fuzz=SECONDS it runs a small coverage-guided fuzzer: the code under test is
// built with -fsanitize-coverage=trace-pc (the "fuzz" preset), new edges keep
// an input, and a crash, sanitizer report or hang leaves the input behind as a
// file to keep as a regression.
//
// clang's libFuzzer cannot be used here: clang 14 cannot compile the
// <expected> of the installed libstdc++, so the fuzzer lives on g++.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#define NO_COVERAGE __attribute__((no_sanitize_coverage, noinline))

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*)(void));

namespace {

constexpr size_t kMapSize = 1 << 16;
uint8_t g_edges[kMapSize];
thread_local uintptr_t g_prev_pc;

}  // namespace

extern "C" NO_COVERAGE void __sanitizer_cov_trace_pc() {
    auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    size_t edge = ((pc >> 4) ^ (pc << 8) ^ g_prev_pc) & (kMapSize - 1);
    g_prev_pc = pc >> 1;
    if (g_edges[edge] != 255) ++g_edges[edge];
}

// Fatal sanitizer reports and huge allocations end the run and keep the input.
extern "C" NO_COVERAGE const char* __asan_default_options() {
    return "max_allocation_size_mb=2048:allocator_may_return_null=0:detect_leaks=0";
}

namespace {

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::filesystem::path> list_inputs(const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> files;
    for (const auto& arg : args) {
        std::filesystem::path p(arg);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (std::filesystem::exists(p)) {
            files.push_back(p);
        } else {
            std::fprintf(stderr, "no such input: %s\n", arg.c_str());
            std::exit(2);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The input being run, written before each run so that a crash can save it.
char g_current_path[4096];
char g_crash_dir[4096];

void save_current(const char* kind) {
    char dest[8300];
    std::snprintf(dest, sizeof dest, "%s/%s-%ld", g_crash_dir, kind, long(getpid()));
    std::rename(g_current_path, dest);
    const char msg[] = "\nfuzz: input kept as ";
    (void)!write(2, msg, sizeof msg - 1);
    (void)!write(2, dest, std::strlen(dest));
    (void)!write(2, "\n", 1);
}

void on_death() { save_current("crash"); }

void on_signal(int sig) {
    save_current(sig == SIGALRM ? "timeout" : "crash");
    signal(sig, SIG_DFL);
    raise(sig);
}

// Edge counts bucketed as AFL does, so a loop running 5 or 6 times is one state.
uint8_t bucket(uint8_t n) {
    if (n == 0) return 0;
    if (n <= 3) return n;
    if (n <= 7) return 4;
    if (n <= 15) return 8;
    if (n <= 31) return 16;
    if (n <= 127) return 32;
    return 128;
}

struct Fuzzer {
    std::mt19937_64 rng{std::random_device{}()};
    std::vector<std::vector<uint8_t>> corpus;
    uint8_t seen[kMapSize] = {};
    size_t max_len = 1 << 16;
    std::filesystem::path corpus_out;

    size_t pick(size_t n) { return n == 0 ? 0 : size_t(rng() % n); }

    bool run_and_check(const std::vector<uint8_t>& input) {
        write_file(g_current_path, input);
        std::memset(g_edges, 0, sizeof g_edges);
        alarm(10);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        alarm(0);
        bool fresh = false;
        for (size_t i = 0; i < kMapSize; ++i) {
            uint8_t b = bucket(g_edges[i]);
            if (b & ~seen[i]) {
                seen[i] |= b;
                fresh = true;
            }
        }
        return fresh;
    }

    void mutate(std::vector<uint8_t>& d) {
        static const int64_t interesting[] = {0, 1, -1, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000,
                                              0xffff, 0x7fffffff, INT64_C(0x80000000),
                                              INT64_C(0xffffffff), 16, 32, 64};
        int rounds = 1 + int(pick(6));
        for (int r = 0; r < rounds; ++r) {
            switch (pick(8)) {
                case 0:
                    if (!d.empty()) d[pick(d.size())] ^= uint8_t(1u << pick(8));
                    break;
                case 1:
                    if (!d.empty()) d[pick(d.size())] = uint8_t(rng());
                    break;
                case 2: {  // an interesting value, 1/2/4 bytes, either order
                    if (d.empty()) break;
                    int64_t v = interesting[pick(std::size(interesting))];
                    size_t w = size_t(1) << pick(3);
                    size_t at = pick(d.size());
                    bool big = pick(2);
                    for (size_t i = 0; i < w && at + i < d.size(); ++i)
                        d[at + i] = uint8_t(v >> (8 * (big ? w - 1 - i : i)));
                    break;
                }
                case 3:  // erase a run
                    if (d.size() > 1) {
                        size_t at = pick(d.size());
                        size_t n = 1 + pick(std::min<size_t>(d.size() - at, 64));
                        d.erase(d.begin() + long(at), d.begin() + long(at + n));
                    }
                    break;
                case 4:  // insert random bytes
                    if (d.size() < max_len) {
                        size_t n = 1 + pick(16);
                        size_t at = pick(d.size() + 1);
                        std::vector<uint8_t> ins(n);
                        for (auto& b : ins) b = uint8_t(rng());
                        d.insert(d.begin() + long(at), ins.begin(), ins.end());
                    }
                    break;
                case 5:  // duplicate a chunk elsewhere
                    if (d.size() > 2 && d.size() < max_len) {
                        size_t from = pick(d.size());
                        size_t n = 1 + pick(std::min<size_t>(d.size() - from, 64));
                        std::vector<uint8_t> chunk(d.begin() + long(from), d.begin() + long(from + n));
                        size_t at = pick(d.size() + 1);
                        d.insert(d.begin() + long(at), chunk.begin(), chunk.end());
                    }
                    break;
                case 6:  // splice with another corpus entry
                    if (corpus.size() > 1 && !d.empty()) {
                        const auto& other = corpus[pick(corpus.size())];
                        if (!other.empty()) {
                            size_t cut = pick(d.size());
                            size_t from = pick(other.size());
                            d.resize(cut);
                            d.insert(d.end(), other.begin() + long(from), other.end());
                        }
                    }
                    break;
                case 7:  // truncate
                    if (!d.empty()) d.resize(pick(d.size()));
                    break;
            }
        }
        if (d.size() > max_len) d.resize(max_len);
    }

    int run(double seconds) {
        if (corpus.empty()) corpus.push_back({});
        for (const auto& c : corpus) run_and_check(c);
        auto start = std::chrono::steady_clock::now();
        uint64_t execs = 0, last_report = 0;
        size_t saved = 0;
        for (;;) {
            double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (elapsed >= seconds) break;
            std::vector<uint8_t> input = corpus[pick(corpus.size())];
            mutate(input);
            ++execs;
            if (run_and_check(input)) {
                corpus.push_back(input);
                if (!corpus_out.empty()) {
                    char name[64];
                    std::snprintf(name, sizeof name, "cov-%zu-%zu", size_t(getpid()), saved++);
                    write_file(corpus_out / name, input);
                }
            }
            if (execs - last_report >= 20000) {
                last_report = execs;
                std::fprintf(stderr, "fuzz: %llu runs, corpus %zu, %.0f s\n",
                             (unsigned long long)execs, corpus.size(), elapsed);
            }
        }
        std::fprintf(stderr, "fuzz: done, %llu runs, corpus %zu, no crash\n",
                     (unsigned long long)execs, corpus.size());
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    double fuzz_seconds = -1;
    size_t max_len = 1 << 16;
    std::string out_dir = ".";
    std::string corpus_out;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.starts_with("--fuzz=")) fuzz_seconds = std::atof(argv[i] + 7);
        else if (a.starts_with("--max-len=")) max_len = size_t(std::atoll(argv[i] + 10));
        else if (a.starts_with("--crash-dir=")) out_dir = std::string(a.substr(12));
        else if (a.starts_with("--corpus-out=")) corpus_out = std::string(a.substr(13));
        else paths.emplace_back(a);
    }
    auto files = list_inputs(paths);

    if (fuzz_seconds < 0) {
        for (const auto& f : files) {
            auto bytes = read_file(f);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
        std::printf("replayed %zu inputs\n", files.size());
        return 0;
    }

    std::snprintf(g_crash_dir, sizeof g_crash_dir, "%s", out_dir.c_str());
    std::snprintf(g_current_path, sizeof g_current_path, "%s/.fuzz-current-%ld", out_dir.c_str(),
                  long(getpid()));
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(on_death);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) signal(sig, on_signal);

    Fuzzer fuzzer;
    fuzzer.max_len = max_len;
    if (!corpus_out.empty()) {
        fuzzer.corpus_out = corpus_out;
        std::filesystem::create_directories(corpus_out);
    }
    for (const auto& f : files) fuzzer.corpus.push_back(read_file(f));
    int rc = fuzzer.run(fuzz_seconds);
    std::remove(g_current_path);
    return rc;
}
