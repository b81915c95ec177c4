// ByteArray compression against Python's zlib and lzma both ways over 500
// buffers made by compression_codecs.py at test time, and the streams that
// must fail: corrupt, truncated, and a bomb under a memory ceiling.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/avm2/byte_array_storage.hpp"
#include "core/avm2/error_messages.hpp"
#include "memory/tests/memory_test_support.hpp"

namespace byte_array_compression_test {

namespace {

using namespace pennon_core::avm2;
namespace fs = std::filesystem;

// In one read: byte by byte, 130 MB of inputs and streams took seconds.
std::vector<uint8_t> read_file(const fs::path& p) {
    // A missing file makes file_size throw, so the test stops here instead of going on with an
    // empty buffer.
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> out(fs::file_size(p));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // gcount is the number of bytes that really arrived, so a short read gives a shorter vector
    // and not one padded with zeros.
    out.resize(static_cast<size_t>(in.gcount()));
    return out;
}

// The stream flushes and closes when it goes out of scope, so the file is complete on return and
// the later Python check can read it.
void write_file(const fs::path& p, std::span<const uint8_t> b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<uint8_t> contents(const ByteArrayStorage& s) { return {s.bytes().begin(), s.bytes().end()}; }

// Collects what the command prints on standard output. The exit status is dropped, so a caller has
// to judge by the text; if popen fails the result is an empty string, which cannot match the
// expected verdict.
std::string run(const std::string& cmd) {
    // unique_ptr does not call its deleter for null, so pclose runs just for a pipe that was
    // opened.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    // fgets hands over at most 511 characters at a time; longer lines arrive in pieces and are
    // joined again, newlines included.
    char buf[512];
    while (p && fgets(buf, sizeof buf, p.get())) out += buf;
    return out;
}

// Success and failure become one string, so a table row can hold its expected outcome in a single
// field and a mismatch prints the actual message.
std::string error_text(const Result<uint64_t>& r) { return r ? "ok" : r.error().text(); }

// Owns a fresh directory for one test. The destructor also runs when an ASSERT returns early from
// the test body, so large streams do not pile up in /tmp.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/pennon_compression_XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~ScratchDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(ByteArrayCompression, BothWaysWithPython) {
    pennon_core::avm2::set_error_message_table(&error_message_text);
    // Each LZMA encoder allocates and clears tables of up to hundreds of MB;
    // mapped and unmapped per stream, their page faults took a quarter of the
    // test's time on both sides. Kept in the heap they are reused.
    mallopt(M_MMAP_THRESHOLD, INT_MAX);
    // Keeps memory freed at the top of the heap with the process, which the reuse depends on as
    // much as on the threshold above.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    const ScratchDir dir;
    // The Python process gets the same two settings through its environment; 2147483647 is INT_MAX
    // written out. The assignment before the command works because both std::system and popen go
    // through a shell.
    const std::string script =
        "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=2147483647:glibc.malloc.trim_threshold=2147483647 " +
        std::string(PYTHON3) + " " + COMPRESSION_CODECS;
    // The script has to fill the directory before the manifest is opened; a non-zero exit ends the
    // test here.
    ASSERT_EQ(std::system((script + " make " + dir.path().string()).c_str()), 0);
    std::ifstream manifest(dir.path() / "manifest");
    size_t buffers = 0, big = 0, decoded = 0;
    for (std::string line; std::getline(manifest, line);) {
        // The index ties the files of one buffer together: for index 7 the input is in_7, Python's
        // streams are pz_7, pd_7 and px_7, and ours are written as oz_7, od_7 and ox_7.
        std::istringstream fields(line);
        std::string index, kind;
        fields >> index >> kind;
        const std::vector<uint8_t> data = read_file(dir.path() / ("in_" + index));
        ++buffers;
        if (data.size() >= (16u << 20)) ++big;
        const struct {
            const char* theirs;
            const char* ours;
            CompressionAlgorithm a;
        } forms[] = {{"pz_", "oz_", CompressionAlgorithm::Zlib},
                     {"pd_", "od_", CompressionAlgorithm::Deflate},
                     {"px_", "ox_", CompressionAlgorithm::Lzma}};
        for (const auto& f : forms) {
            const fs::path theirs = dir.path() / (f.theirs + index);
            // A form for which Python left no stream is skipped in both directions and is not
            // counted, which is why the total below is a lower bound.
            if (!fs::exists(theirs)) continue;
            // Python's stream decoded by ours.
            auto in = ByteArrayStorage::from_bytes(read_file(theirs), ObjectEncoding::Amf3);
            ASSERT_TRUE(in);
            // The stream starts at byte 0, so decoding from a position of 5 would fail. Success
            // shows that decompress takes the whole buffer, and the check for 0 below shows that
            // it rewinds.
            in->set_position(5);
            ASSERT_TRUE(in->decompress(f.a)) << f.theirs << index;
            ASSERT_EQ(in->length(), data.size()) << f.theirs << index;
            // Compared inside EXPECT_TRUE so that a mismatch in a buffer of many megabytes does
            // not print both vectors.
            EXPECT_TRUE(contents(*in) == data) << f.theirs << index;
            EXPECT_EQ(in->position(), 0u);
            ++decoded;
            // Ours, for Python to decode; the position ends at the end.
            auto out = ByteArrayStorage::from_bytes(data, ObjectEncoding::Amf3);
            ASSERT_TRUE(out);
            ASSERT_TRUE(out->compress(f.a));
            EXPECT_EQ(out->position(), out->length());
            write_file(dir.path() / (f.ours + index), out->bytes());
        }
    }
    // These counts guard the loop itself: with an empty or short manifest it would pass without
    // having compared much.
    EXPECT_EQ(buffers, 500u);
    EXPECT_EQ(big, 3u);
    // 500 buffers in three forms make at most 1500 streams, so this lets at most 9 be absent.
    EXPECT_GT(decoded, 1490u);
    // Runs after the loop because it reads the files written there. With 1500 streams decoded, the
    // one accepted answer is "ok 1500" and a newline.
    const std::string verdict = run(script + " check " + dir.path().string());
    EXPECT_EQ(verdict, "ok " + std::to_string(decoded) + "\n");
}

// A window of 15 gives a zlib stream with header and Adler-32 trailer; -15 gives the same 32 KiB
// window as raw deflate with neither.
std::vector<uint8_t> zlib_stream(std::span<const uint8_t> data, int window = 15) {
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked for after deflateInit2. With that
    // much room a single Z_FINISH call completes the stream.
    std::vector<uint8_t> out(deflateBound(&s, data.size()));
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(out.size() - s.avail_out);
    deflateEnd(&s);
    return out;
}

// Words cycle from word0 to word96, so the text is the same on every run and compresses well. The
// loop may overshoot, and the resize then cuts the last word to give exactly n bytes.
std::vector<uint8_t> sample_text(size_t n) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += "word" + std::to_string(i % 97) + " ";
    s.resize(n);
    return {s.begin(), s.end()};
}

TEST(ByteArrayCompression, BadStreams) {
    pennon_core::avm2::set_error_message_table(&error_message_text);
    const std::vector<uint8_t> data = sample_text(20'000);
    const std::vector<uint8_t> z = zlib_stream(data);
    const std::vector<uint8_t> raw = zlib_stream(data, -15);
    std::vector<uint8_t> bad_adler = z;
    // The last byte belongs to the Adler-32 trailer, so all the data still decodes and just the
    // final comparison fails.
    bad_adler.back() ^= 1;
    std::vector<uint8_t> bad_header = z;
    // The two header bytes, read as a big-endian number, must be a multiple of 31; flipping the
    // lowest bit moves it by one.
    bad_header[1] ^= 1;  // the header check fails
    // The first block's type becomes the reserved 3.
    std::vector<uint8_t> bad_block = z;
    // Byte 2 is the first after the zlib header. In 0x07 the low bit is the final-block flag and
    // the next two bits, both set, are type 3.
    bad_block[2] = 0x07;
    std::vector<uint8_t> bad_raw = raw;
    bad_raw[0] = 0x07;  // block type 3
    std::vector<uint8_t> trailing = z;
    trailing.insert(trailing.end(), {1, 2, 3});

    ByteArrayStorage lz;
    ASSERT_TRUE(lz.write_bytes(data));
    ASSERT_TRUE(lz.compress(CompressionAlgorithm::Lzma));
    const std::vector<uint8_t> x = contents(lz);
    std::vector<uint8_t> bad_props = x;
    // The properties byte packs three values with 9, 5 and 5 choices, so valid bytes run from 0 to
    // 224 and 225 is the first one out of range.
    bad_props[0] = 225;
    std::vector<uint8_t> wrong_size = x;
    const uint64_t claimed = data.size() + 1;
    // The size follows the 5 property bytes as 8 bytes, lowest first: 20001 is 0x4E21, so byte 5
    // becomes 0x21, byte 6 0x4E and the rest 0.
    for (int k = 0; k < 8; ++k) wrong_size[5 + k] = static_cast<uint8_t>(claimed >> (8 * k));
    std::vector<uint8_t> far_match = x;
    // Starting at 20 leaves the 13-byte header intact, so the failure has to come from the coded
    // data.
    for (size_t k = 20; k < far_match.size(); k += 7) far_match[k] ^= 0x55;

    const std::string io = "IOError: Error #2058: There was an error decompressing the data.";
    // The formats differ on cut input: zlib data without its 4 checksum bytes is accepted, though
    // a wrong checksum is not, while LZMA data missing its last 10 bytes is an error. Twelve LZMA
    // bytes are one short of a full header.
    const struct {
        const char* name;
        CompressionAlgorithm a;
        std::vector<uint8_t> in;
        std::string result;  // "ok", or the error text
        size_t length;       // decoded length on success
    } cases[] = {
        {"whole", CompressionAlgorithm::Zlib, z, "ok", data.size()},
        {"checksum cut off", CompressionAlgorithm::Zlib, {z.begin(), z.end() - 4}, "ok", data.size()},
        {"bytes after the end", CompressionAlgorithm::Zlib, trailing, "ok", data.size()},
        {"empty", CompressionAlgorithm::Zlib, {}, "ok", 0},
        {"bad checksum", CompressionAlgorithm::Zlib, bad_adler, io, 0},
        {"bad header", CompressionAlgorithm::Zlib, bad_header, io, 0},
        {"invalid block", CompressionAlgorithm::Zlib, bad_block, io, 0},
        {"raw invalid block type", CompressionAlgorithm::Deflate, bad_raw, io, 0},
        {"raw as zlib", CompressionAlgorithm::Zlib, raw, io, 0},
        {"lzma whole", CompressionAlgorithm::Lzma, x, "ok", data.size()},
        {"lzma 12 bytes", CompressionAlgorithm::Lzma, {x.begin(), x.begin() + 12}, io, 0},
        {"lzma properties 225", CompressionAlgorithm::Lzma, bad_props, io, 0},
        {"lzma truncated", CompressionAlgorithm::Lzma, {x.begin(), x.end() - 10}, io, 0},
        {"lzma stored size differs", CompressionAlgorithm::Lzma, wrong_size, io, 0},
        {"lzma corrupt", CompressionAlgorithm::Lzma, far_match, io, 0},
    };
    for (const auto& c : cases) {
        auto s = ByteArrayStorage::from_bytes(c.in, ObjectEncoding::Amf3);
        ASSERT_TRUE(s);
        // A start at 1 tells the two outcomes apart: success moves the position to 0 and failure
        // leaves it at 1.
        s->set_position(1);
        EXPECT_EQ(error_text(s->decompress(c.a)), c.result) << c.name;
        if (c.result == "ok") {
            EXPECT_EQ(s->length(), c.length) << c.name;
            if (c.length == data.size()) {
                EXPECT_TRUE(contents(*s) == data) << c.name;
            }
            EXPECT_EQ(s->position(), 0u) << c.name;
        } else {
            EXPECT_TRUE(contents(*s) == c.in) << c.name << ": the stream stays";
            EXPECT_EQ(s->position(), 1u) << c.name;
        }
    }
    // A stream cut inside its data gives what was decoded before the cut.
    auto cut = ByteArrayStorage::from_bytes(std::span(z).first(z.size() / 2), ObjectEncoding::Amf3);
    ASSERT_TRUE(cut->decompress(CompressionAlgorithm::Zlib));
    // Strictly between nothing and everything, so the decoder neither gave up nor invented the
    // missing half; the comparison after it covers the decoded length and so tests for a prefix.
    EXPECT_GT(cut->length(), 0u);
    EXPECT_LT(cut->length(), data.size());
    EXPECT_TRUE(std::equal(cut->bytes().begin(), cut->bytes().end(), data.begin()));
}

// 1 GiB of zeros from a 1 MB stream, under a 256 MiB ceiling: the growth is
// refused with #1000 part way, the stream stays, no abort.
TEST(ByteArrayCompression, BombIsRefusedByAdmission) {
    pennon_core::avm2::set_error_message_table(&error_message_text);
    z_stream s{};
    // Z_RLE looks for matches at distance one, which is all a run of zeros needs and keeps
    // compressing 1 GiB quick.
    deflateInit2(&s, 9, Z_DEFLATED, 15, 9, Z_RLE);
    std::vector<uint8_t> zeros(1u << 20, 0), bomb;
    uint8_t chunk[65536];
    // The same 1 MiB buffer is fed 1024 times, and just the last round, 1023, finishes the stream,
    // so all of it forms one stream.
    for (int i = 0; i < 1024; ++i) {
        s.next_in = zeros.data();
        s.avail_in = static_cast<uInt>(zeros.size());
        // A completely filled chunk may mean more output is waiting, so deflate is called again
        // until it leaves room.
        do {
            s.next_out = chunk;
            s.avail_out = sizeof chunk;
            deflate(&s, i == 1023 ? Z_FINISH : Z_NO_FLUSH);
            bomb.insert(bomb.end(), chunk, chunk + (sizeof chunk - s.avail_out));
        } while (s.avail_out == 0);
    }
    deflateEnd(&s);
    // Keeps the compressed input far below the ceiling, so that a refusal must come from the
    // decoded output.
    ASSERT_LT(bomb.size(), 8u << 20);

    pennon_memory::test::reset_memory_state();
    // With 16 of the 256 MiB already counted as used, 240 MiB remain for an output of 1024 MiB.
    pennon_memory::memory_ceiling::set_limit(256 * pennon_memory::test::MiB);
    pennon_memory::memory_ceiling::set_used(16 * pennon_memory::test::MiB);
    auto b = ByteArrayStorage::from_bytes(bomb, ObjectEncoding::Amf3);
    ASSERT_TRUE(b);
    b->set_position(3);
    // The message must be the memory error and not #2058, since the stream itself is valid.
    EXPECT_EQ(error_text(b->decompress(CompressionAlgorithm::Zlib)),
              "Error: Error #1000: The system is out of memory.");
    EXPECT_TRUE(contents(*b) == bomb);
    EXPECT_EQ(b->position(), 3u);
    // Lifts the limit again so that it does not carry over into later tests in the same process.
    pennon_memory::test::reset_memory_state();
}

}  // namespace

}  // namespace byte_array_compression_test
