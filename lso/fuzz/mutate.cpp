// A small coverage-guided mutation loop for the fuzz entry points, for builds
// where libFuzzer is not available (clang 14 cannot compile our <expected>).
// Build the code under test with g++ -fsanitize-coverage=trace-pc and the
// sanitizers, link this file in place of libFuzzer, and run:
//   <binary> <seconds> <crash file> <seed files or directories>...
// When a sanitizer stops the process, or the target aborts, the input at hand is
// written to the crash file.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Hits fold into 65,536 slots, so two unrelated jumps can share one, and a new jump may then look
// old.
constexpr std::size_t MAP_SIZE = 1 << 16;
std::uint8_t coverage[MAP_SIZE];
std::uintptr_t previous = 0;

using Input = std::vector<std::uint8_t>;

// Whitespace bytes are kept, and a file that cannot be opened gives an empty input rather than an
// error.
Input read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An empty input still leaves an empty file, which is then the input to reproduce. A path that
// cannot be opened is passed over silently.
void write_file(const char* path, const Input& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

const char* crash_path = nullptr;
// Null between runs, so a death outside the target writes no crash file.
const Input* current = nullptr;

void save_current() {
    if (crash_path && current) write_file(crash_path, *current);
}

// The default action is put back before raising again, so the process still ends by SIGABRT; with
// this handler left in place the signal would come back here.
void on_abort(int) {
    save_current();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

}  // namespace

extern "C" void __sanitizer_set_death_callback(void (*)(void));

// Instrumented code calls this at each basic block, and the return address identifies the block.
// Shifting the previous address makes direction count: A to B and B to A would otherwise xor to
// the same slot, and a block that loops to itself would land in slot 0.
extern "C" void __sanitizer_cov_trace_pc() {
    auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    std::size_t slot = (pc ^ (previous >> 1)) % MAP_SIZE;
    // Stops at 255, since wrapping to 0 would make a very hot slot look unvisited.
    if (coverage[slot] < 255) ++coverage[slot];
    previous = pc;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <seconds> <crash file> <seeds>...\n", argv[0]);
        return 2;
    }
    // Text that is not a number reads as 0, which runs the seeds and no mutations.
    const double seconds = std::atof(argv[1]);
    const char* crash_file = argv[2];
    crash_path = crash_file;
    __sanitizer_set_death_callback(save_current);
    std::signal(SIGABRT, on_abort);
    std::vector<Input> corpus;
    for (int i = 3; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) corpus.push_back(read_file(e.path()));
        } else {
            corpus.push_back(read_file(p));
        }
    }
    // Seed directories may hold no files; one empty input keeps the modulo by corpus.size() valid.
    if (corpus.empty()) corpus.push_back({});

    static std::uint8_t seen[MAP_SIZE];  // highest hit-count bucket seen per slot
    // Groups hit counts coarsely: 5 and 6 hits both give bucket 4 and so are no news to each
    // other, while going from 3 hits (bucket 3) to 5 is.
    auto bucket = [](std::uint8_t n) -> std::uint8_t {
        return n == 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : n < 4 ? 3 : n < 8 ? 4 : n < 16 ? 5 : n < 32 ? 6 : n < 128 ? 7 : 8;
    };
    // True when some slot reached a higher bucket than in earlier runs. Clearing previous keeps
    // the first slot independent of the input run before.
    auto run = [&](const Input& in) {
        std::fill(std::begin(coverage), std::end(coverage), 0);
        previous = 0;
        current = &in;
        LLVMFuzzerTestOneInput(in.data(), in.size());
        current = nullptr;
        bool fresh = false;
        for (std::size_t i = 0; i < MAP_SIZE; ++i) {
            std::uint8_t b = bucket(coverage[i]);
            if (b > seen[i]) seen[i] = b, fresh = true;
        }
        return fresh;
    };
    // Seeds stay in the corpus whatever run returns; this pass fills seen, so mutations have to
    // beat what the seeds cover.
    for (const auto& in : corpus) run(in);

    std::mt19937_64 rng(12345);
    const std::uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x09, 0x11, 0x0A, 0x03, 0x06};
    auto start = std::chrono::steady_clock::now();
    std::size_t execs = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        Input in = corpus[rng() % corpus.size()];
        int rounds = 1 + static_cast<int>(rng() % 6);
        for (int r = 0; r < rounds; ++r) {
            // An empty input gets position 0, where cases 3 and 6 can still insert; the other
            // cases leave it alone.
            std::size_t pos = in.empty() ? 0 : rng() % in.size();
            switch (rng() % 8) {
                case 0: if (!in.empty()) in[pos] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
                case 1: if (!in.empty()) in[pos] = static_cast<std::uint8_t>(rng()); break;
                case 2: if (!in.empty()) in[pos] = interesting[rng() % sizeof interesting]; break;
                case 3: in.insert(in.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<std::uint8_t>(rng())); break;
                case 4: if (!in.empty()) in.erase(in.begin() + static_cast<std::ptrdiff_t>(pos)); break;
                case 5: {  // repeat a piece (nesting)
                    if (in.empty()) break;
                    std::size_t len = 1 + rng() % std::min<std::size_t>(8, in.size() - pos);
                    // Copied out first, because vector::insert may not take a range from the
                    // vector it changes.
                    Input piece(in.begin() + static_cast<std::ptrdiff_t>(pos), in.begin() + static_cast<std::ptrdiff_t>(pos + len));
                    std::size_t times = 1 + rng() % 64;
                    // The size is checked before each insertion of at most 8 bytes, so this step
                    // ends no more than 7 bytes past 1 MiB.
                    for (std::size_t t = 0; t < times && in.size() < 1 << 20; ++t)
                        in.insert(in.begin() + static_cast<std::ptrdiff_t>(pos), piece.begin(), piece.end());
                    break;
                }
                case 6: {  // splice from another input
                    const Input& other = corpus[rng() % corpus.size()];
                    if (other.empty()) break;
                    std::size_t from = rng() % other.size(), len = 1 + rng() % std::min<std::size_t>(32, other.size() - from);
                    in.insert(in.begin() + static_cast<std::ptrdiff_t>(pos), other.begin() + static_cast<std::ptrdiff_t>(from),
                              other.begin() + static_cast<std::ptrdiff_t>(from + len));
                    break;
                }
                case 7: if (pos < in.size()) in.resize(pos); break;
            }
        }
        ++execs;
        // run has cleared current by now, so moving the input away leaves no pointer to it.
        if (run(in)) corpus.push_back(std::move(in));
    }
    std::printf("%zu runs, corpus %zu\n", execs, corpus.size());
    return 0;
}
