// Reading a large haxe-compiled ABC file, and decoding every instruction of
// every method body in it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "swf/avm2/read.hpp"

namespace {

// The ABC of the movie's DoAbc2 tag (the movie is stored uncompressed).
std::vector<std::uint8_t> movie_abc() {
    std::ifstream in(ABC_BENCH_MOVIE, std::ios::binary);
    const std::vector<std::uint8_t> swf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // At least 9 bytes, because the next line reads swf[8].
    if (swf.size() < 9 || std::memcmp(swf.data(), "FWS", 3) != 0) throw std::runtime_error("no movie");
    // Skips the 8-byte header, the frame rectangle, and 4 bytes of frame rate and count. The
    // rectangle is a 5-bit field width and four fields of that width, rounded up to whole bytes:
    // width 15 gives 65 bits, so 9 bytes, and the first tag starts at 21.
    std::size_t pos = 8 + (5 + 4 * (swf[8] >> 3) + 7) / 8 + 4;
    while (pos + 2 <= swf.size()) {
        // A little-endian word holding the tag code in its upper ten bits and the length in the
        // lower six. A length of 0x3F means the real one follows in four bytes, so 0x14BF is tag
        // 82 with a long length.
        const unsigned word = swf[pos] | (swf[pos + 1] << 8);
        pos += 2;
        std::size_t len = word & 0x3F;
        if (len == 0x3F) {
            len = swf[pos] | (swf[pos + 1] << 8) | (swf[pos + 2] << 16) | (std::size_t{swf[pos + 3]} << 24);
            pos += 4;
        }
        if ((word >> 6) == 82) {
            // The tag's body starts with 4 bytes of flags and a NUL-terminated name; the ABC data
            // is what remains. at() throws if the name never ends within the file.
            std::size_t i = pos + 4;
            while (swf.at(i) != 0) ++i;
            return {swf.begin() + i + 1, swf.begin() + pos + len};
        }
        pos += len;
    }
    throw std::runtime_error("no DoAbc2 tag");
}

const std::vector<std::uint8_t>& abc_bytes() {
    // Loaded on the first call and kept until exit, so views into it stay valid and the benchmarks
    // fetch it before their timed loops.
    static const auto bytes = movie_abc();
    return bytes;
}

void BM_ReadAbcFile(benchmark::State& state) {
    const auto& bytes = abc_bytes();
    for (auto _ : state) {
        // Reading moves a reader forward, so each iteration needs a new one at the start of the
        // bytes.
        swf::avm2::read::Reader r(bytes);
        auto file = r.read();
        if (!file) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ReadAbcFile)->Unit(benchmark::kMillisecond);

void BM_DecodeEveryInstruction(benchmark::State& state) {
    // The file is parsed once, outside the timed loop, so only instruction decoding is measured.
    // It stays alive throughout, as the readers below work on its method bodies.
    swf::avm2::read::Reader file_reader(abc_bytes());
    const auto file = file_reader.read();
    if (!file) {
        state.SkipWithError("read failed");
        return;
    }
    std::int64_t code_bytes = 0, ops = 0;
    for (const auto& body : file->method_bodies) code_bytes += std::int64_t(body.code.size());
    for (auto _ : state) {
        // Reset on each pass, so the figure reported is the instructions of one pass and not a
        // running total.
        ops = 0;
        for (const auto& body : file->method_bodies) {
            swf::avm2::read::Reader r(body.code);
            while (!r.empty()) {
                auto op = r.read_op();
                if (!op) {
                    state.SkipWithError("decode failed");
                    return;
                }
                benchmark::DoNotOptimize(op);
                ++ops;
            }
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * code_bytes);
    state.counters["instructions"] = double(ops);
    // kIsRate divides the total over all iterations by the elapsed time.
    state.counters["instructions/s"] =
        benchmark::Counter(double(ops) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeEveryInstruction)->Unit(benchmark::kMillisecond);

}  // namespace
