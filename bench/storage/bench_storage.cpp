// The main thread's time for 200 flushes of a 256 KiB shared object through
// the disk storage (the writer thread does the disk work), against dd writing
// the same bytes with fsync 200 times in the same run. Checks that the file
// on disk ends equal to the last flush and prints the figures and the goal.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "frontend-utils/storage/disk_backend.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFlushes = 200;
constexpr std::size_t kSize = 256 * 1024;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::vector<std::uint8_t> version(int n) {
    std::vector<std::uint8_t> v(kSize);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(i * 31 + n);
    return v;
}

}  // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path() / ("pennon-storage-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::vector<std::uint8_t>> versions;
    for (int i = 0; i < kFlushes; ++i) versions.push_back(version(i));

    double main_thread = 0;
    {
        pennon_frontend::storage::DiskStorageBackend storage(dir / "saves");
        for (int i = 0; i < kFlushes; ++i) {
            const auto t = Clock::now();
            const bool ok = storage.put("bench.example/game.swf/save", versions[i]);
            main_thread += seconds_since(t);
            if (!ok) {
                std::fprintf(stderr, "flush %d failed\n", i);
                return 1;
            }
        }
        pennon_frontend::storage::wait_for_writes(std::chrono::seconds(10));
    }
    std::ifstream in(dir / "saves/bench.example/game.swf/save.sol", std::ios::binary);
    const std::vector<std::uint8_t> on_disk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const bool equal = on_disk == versions.back();

    {
        std::ofstream(dir / "source.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(versions.back().data()), kSize);
    }
    const std::string dd = "cd '" + dir.string() + "' && for i in $(seq " + std::to_string(kFlushes) +
                           "); do dd if=source.bin of=dd.sol bs=262144 count=1 conv=fsync status=none || exit 1; done";
    const auto t = Clock::now();
    if (std::system(dd.c_str()) != 0) {
        std::fprintf(stderr, "dd failed\n");
        return 1;
    }
    const double dd_time = seconds_since(t);
    std::filesystem::remove_all(dir);

    std::printf(
        "200 flushes of 256 KiB: main thread %.4f s; dd conv=fsync 200 times %.4f s; ratio %.4f (goal <= 0.05)\n",
        main_thread, dd_time, main_thread / dd_time);
    std::printf("file on disk equals the last flush: %s\n", equal ? "yes" : "NO");
    return equal ? 0 : 1;
}
