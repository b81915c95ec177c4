// Decompressing and walking every tag of a 50 MB zlib movie, beside zlib
// inflating the same body alone, in the same run; reading a 1 GiB body in
// admitted pieces beside filling a buffer reserved once.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/tests/support/parse_all.hpp"
#include "swf/types/text.hpp"

namespace {

// The path is fixed at build time by a macro. The file is read on the first call and then kept in
// memory, so later calls do no disk work.
const std::vector<std::uint8_t>& movie() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(SWF_BENCH_MOVIE, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// Reads the length field at offset 4 of the header. It counts the 8 header bytes as well, which is
// why the callers subtract 8 to get the size of the body. memcpy avoids reading an integer through
// a pointer that may not be aligned.
std::uint32_t declared_len() {
    std::uint32_t n;
    std::memcpy(&n, movie().data() + 4, 4);
    return n;
}

// Agrees to any size, so the admission step is exercised without ever refusing.
auto admit_all = [](std::uint64_t) { return true; };

// Walks every tag, sprites' tags included, reading nothing but the headers.
std::size_t walk(std::span<const std::uint8_t> tags, std::uint8_t version, int depth) {
    std::size_t count = 0;
    swf::read::Reader r(tags, version);
    (void)swf::tag_utils::decode_tags(r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
        // Counted before the code is examined, so End tags are part of the total, those inside
        // sprites too.
        ++count;
        if (code == swf::TagCode::End) return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Exit);
        // Limits the recursion: the file's own tags are at depth 0 and a sprite's at depth 1. At
        // depth 16 a nested sprite is still counted but not entered, as is one whose definition
        // cannot be read.
        if (code == swf::TagCode::DefineSprite && depth < 16) {
            auto sprite = body.read_define_sprite();
            if (sprite) count += walk(sprite->tags, version, depth + 1);
        }
        return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Continue);
    });
    return count;
}

void BM_InflateAlone(benchmark::State& state) {
    const auto& file = movie();
    const std::size_t out_len = declared_len() - 8;
    for (auto _ : state) {
        // Allocating and zeroing the output happens inside the timed loop, as part of this side's
        // cost.
        std::vector<std::uint8_t> out(out_len);
        // uncompress reads len as the room available and overwrites it with the bytes produced, so
        // it is set anew in each iteration.
        uLongf len = static_cast<uLongf>(out_len);
        int rc = uncompress(out.data(), &len, file.data() + 8, static_cast<uLong>(file.size() - 8));
        // A body shorter than declared can still give Z_OK, so the length is checked as well.
        if (rc != Z_OK || len != out_len) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out_len));
}

void BM_Decompress(benchmark::State& state) {
    for (auto _ : state) {
        auto buf = swf::read::decompress_swf_admitted(movie(), admit_all);
        if (!buf) state.SkipWithError("decompress failed");
        benchmark::DoNotOptimize(buf->data.data());
    }
    // Counts the same uncompressed bytes as the plain inflate, so the two rates can be compared
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (declared_len() - 8)));
}

void BM_DecompressAndWalkTags(benchmark::State& state) {
    // Lives outside the loop so that the count of the last iteration can be reported afterwards.
    std::size_t tags = 0;
    for (auto _ : state) {
        auto buf = swf::read::decompress_swf_admitted(movie(), admit_all);
        if (!buf) state.SkipWithError("decompress failed");
        tags = walk(buf->data, buf->header.header.version, 0);
        benchmark::DoNotOptimize(tags);
    }
    state.counters["tags"] = static_cast<double>(tags);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (declared_len() - 8)));
}

void BM_DecompressAndReadEveryRecord(benchmark::State& state) {
    swf_test::ParseReport report;
    for (auto _ : state) {
        auto buf = swf::read::decompress_swf_admitted(movie(), admit_all);
        if (!buf) state.SkipWithError("decompress failed");
        // Cleared for each pass; otherwise the tag counts would add up over the iterations.
        report = {};
        swf_test::parse_all_tags(buf->data, buf->header.header.version, report);
        if (!report.failures.empty()) state.SkipWithError(report.failures.front().c_str());
    }
    std::size_t tags = 0;
    for (auto [code, n] : report.tags) tags += static_cast<std::size_t>(n);
    state.counters["tags"] = static_cast<double>(tags);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (declared_len() - 8)));
}

// A source of n bytes that writes a byte pattern, cheap next to copying.
class PatternSource final : public swf::read::ByteSource {
public:
    explicit PatternSource(std::uint64_t n) : left_(n) {}
    swf::Result<std::size_t> read(std::span<std::uint8_t> out) override {
        // The minimum is taken in 64 bits and then narrowed, which loses nothing as it is at most
        // out.size(). With 100 bytes left and room for 256 it gives 100; the next call returns 0,
        // the end of the data.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), left_));
        std::memset(out.data(), 0x5A, n);
        left_ -= n;
        return n;
    }
    std::optional<std::uint64_t> max_remaining() const override { return left_; }

private:
    std::uint64_t left_;
};

constexpr std::uint64_t kGiB = 1ull << 30;

void BM_ReadBodyGiB(benchmark::State& state) {
    for (auto _ : state) {
        PatternSource src(kGiB);
        // 2^30 fits in 32 bits, so the cast keeps the value.
        auto body = swf::read::read_body(src, static_cast<std::uint32_t>(kGiB), admit_all);
        benchmark::DoNotOptimize(body->data());
        // Shows how much memory growing in pieces leaves reserved: an exact fit would read 1024.
        state.counters["capacity_MiB"] = static_cast<double>(body->capacity() >> 20);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGiB));
}

// The anchor: the same reads into a buffer reserved once for the whole body.
void BM_FillReservedOnceGiB(benchmark::State& state) {
    for (auto _ : state) {
        PatternSource src(kGiB);
        std::vector<std::uint8_t> buf;
        // With the full capacity in place, the resize calls below never move the data.
        buf.reserve(kGiB);
        // 2^30 / 2^18 = 4096 steps that end exactly at the full size. A step that does not divide
        // it would go past the reserved capacity.
        constexpr std::size_t kStep = 256 * 1024;
        while (buf.size() < kGiB) {
            const std::size_t old = buf.size();
            // resize zeroes the new bytes before the source overwrites them, so this anchor writes
            // the memory twice.
            buf.resize(old + kStep);
            (void)src.read(std::span(buf.data() + old, kStep));
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGiB));
}

// The two 1 GiB cases run a fixed three iterations; the movie cases below repeat for at least
// three seconds each.
BENCHMARK(BM_ReadBodyGiB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillReservedOnceGiB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InflateAlone)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Decompress)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DecompressAndWalkTags)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DecompressAndReadEveryRecord)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
