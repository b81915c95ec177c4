// ByteArray compress and uncompress ("zlib", level 9) of 16 MB beside
// Python's zlib on the same bytes, in the same run: text, then random bytes.
// Each side takes the best of five rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/avm2/byte_array_storage.hpp"

namespace {

using pennon_core::avm2::ByteArrayStorage;
using pennon_core::avm2::CompressionAlgorithm;
using pennon_core::avm2::ObjectEncoding;

// Times zlib round trips of one in-memory buffer in ByteArrayStorage and in a Python script, for
// easily compressed text and for random bytes. make builds the input, ours compresses and
// uncompresses it in process, and python passes it through a temporary file and reads the timings
// back from a pipe. Both return Times, whose 1e9 defaults let the first measured value win
// std::min.
constexpr int kRounds = 5;
constexpr size_t kSize = 16u << 20;

// Words are appended whole, so the text can run past kSize; the final resize cuts it to exactly
// 16,777,216 bytes. The generator's fixed seed makes the data repeatable.
std::vector<uint8_t> make(bool text) {
    std::vector<uint8_t> out;
    out.reserve(kSize);
    std::mt19937 rng(7);
    const char* words[] = {"byte ", "array ", "compress ", "the ", "quick ", "brown ", "fox ", "12345 "};
    while (out.size() < kSize) {
        if (text) {
            const char* w = words[rng() % 8];
            out.insert(out.end(), w, w + std::char_traits<char>::length(w));
        } else {
            out.push_back(static_cast<uint8_t>(rng()));
        }
    }
    out.resize(kSize);
    return out;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

struct Times {
    double compress = 1e9, uncompress = 1e9;
};

Times ours(const std::vector<uint8_t>& data) {
    Times t;
    for (int i = 0; i < kRounds; ++i) {
        // Both operations work in place, so each round starts from a new copy of the data, made
        // before the timer starts. The decompression then works on what the compression left.
        auto s = ByteArrayStorage::from_bytes(data, ObjectEncoding::Amf3);
        auto t0 = std::chrono::steady_clock::now();
        if (!s->compress(CompressionAlgorithm::Zlib)) std::abort();
        t.compress = std::min(t.compress, seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        if (!s->decompress(CompressionAlgorithm::Zlib)) std::abort();
        t.uncompress = std::min(t.uncompress, seconds_since(t0));
        if (s->length() != data.size()) std::abort();
    }
    return t;
}

Times python(const std::vector<uint8_t>& data) {
    const std::string path = "/tmp/pennon_bench_compress.bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
    const std::string cmd = std::string(PYTHON3) + " " + ZLIB_ANCHOR + " " + path + " " + std::to_string(kRounds);
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    Times t;
    char name[32];
    double s;
    // Expects lines of a name and seconds; "compress" fills one field and any other name the
    // other. The width 31 leaves room for the terminator in name. A later line with the same name
    // replaces the earlier value.
    while (p && std::fscanf(p.get(), "%31s %lf", name, &s) == 2)
        (std::string(name) == "compress" ? t.compress : t.uncompress) = s;
    std::remove(path.c_str());
    return t;
}

}  // namespace

int main() {
    std::printf("%-18s %10s %12s %7s\n", "16 MB zlib", "pennon s", "python s", "ratio");
    for (const bool text : {true, false}) {
        const std::vector<uint8_t> data = make(text);
        const Times o = ours(data), p = python(data);
        const char* kind = text ? "text" : "random";
        std::printf("%-7s compress   %10.4f %12.4f %7.2f\n", kind, o.compress, p.compress, o.compress / p.compress);
        std::printf("%-7s uncompress %10.4f %12.4f %7.2f\n", kind, o.uncompress, p.uncompress,
                    o.uncompress / p.uncompress);
    }
    return 0;
}
