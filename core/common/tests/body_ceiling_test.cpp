// Decompression bombs under a memory ceiling: a small file that declares a
// 4 GiB body and expands far past the ceiling is refused by the memory
// admission at the first piece that would pass the ceiling; a body that fits
// is read whole.
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "swf/container.hpp"
#include "swfbuild/swf_builder.hpp"

namespace body_ceiling_test {

namespace {

using swfbuild::Bytes;
namespace ceiling = pennon_memory::memory_ceiling;
namespace admission = pennon_memory::alloc_admission;

constexpr std::uint64_t kMiB = 1ull << 20;

// `zeros` bytes of zeros (an empty stage rectangle, rate and count first),
// compressed in slices so that the body is never held whole.
Bytes zlib_zeros(std::uint64_t zeros) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 1), Z_OK);
    Bytes slice(kMiB, 0);
    Bytes packed(kMiB);
    std::size_t used = 0;
    std::uint64_t fed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && fed < zeros) {
            z.next_in = slice.data();
            z.avail_in = static_cast<uInt>(std::min<std::uint64_t>(slice.size(), zeros - fed));
            fed += z.avail_in;
        }
        if (used == packed.size()) packed.resize(packed.size() * 2);
        z.next_out = packed.data() + used;
        z.avail_out = static_cast<uInt>(packed.size() - used);
        rc = deflate(&z, fed >= zeros ? Z_FINISH : Z_NO_FLUSH);
        EXPECT_TRUE(rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR);
        used = packed.size() - z.avail_out;
    }
    deflateEnd(&z);
    packed.resize(used);
    return packed;
}

// The same as an LZMA stream with an end marker (the "alone" format: 5 bytes of
// properties, 8 bytes of size, then the data).
Bytes lzma_zeros(std::uint64_t zeros) {
    lzma_options_lzma opts;
    lzma_lzma_preset(&opts, 1);
    lzma_stream s = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&s, &opts), LZMA_OK);
    Bytes slice(kMiB, 0);
    Bytes packed(kMiB);
    std::size_t used = 0;
    std::uint64_t fed = 0;
    lzma_ret rc = LZMA_OK;
    while (rc != LZMA_STREAM_END) {
        if (s.avail_in == 0 && fed < zeros) {
            s.next_in = slice.data();
            s.avail_in = std::min<std::uint64_t>(slice.size(), zeros - fed);
            fed += s.avail_in;
        }
        if (used == packed.size()) packed.resize(packed.size() * 2);
        s.next_out = packed.data() + used;
        s.avail_out = packed.size() - used;
        rc = lzma_code(&s, fed >= zeros ? LZMA_FINISH : LZMA_RUN);
        EXPECT_TRUE(rc == LZMA_OK || rc == LZMA_STREAM_END);
        used = packed.size() - s.avail_out;
    }
    lzma_end(&s);
    packed.resize(used);
    return packed;
}

Bytes file_of(swf::Compression c, std::uint32_t declared, std::uint64_t zeros) {
    swfbuild::ByteWriter w;
    if (c == swf::Compression::Zlib) {
        w.u8('C').u8('W').u8('S').u8(13).u32(declared).bytes(zlib_zeros(zeros));
    } else {
        const Bytes packed = lzma_zeros(zeros);
        w.u8('Z').u8('W').u8('S').u8(13).u32(declared);
        w.u32(static_cast<std::uint32_t>(packed.size() - 13)).bytes(std::span(packed.data(), 5));
        w.bytes(std::span(packed.data() + 13, packed.size() - 13));
    }
    return w.take();
}

// The device's RAM from "PENNON_TEST_RAM_MB" is the ceiling, as the player
// publishes it; admission is asked as the player's hook asks it, with a memory
// reading that sees every byte committed so far (the stand-in for the poller).
class BodyCeiling : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PENNON_TEST_RAM_MB", "136", 1);
        const auto ram = ceiling::device_ram::test_override();
        ASSERT_TRUE(ram);
        ASSERT_EQ(*ram, 136 * kMiB);
        admission::testing::reset();
        ceiling::set_limit(*ram);
    }
    void TearDown() override {
        ceiling::set_limit(0);
        ceiling::set_used(0);
        admission::testing::set_publishes(0);
        admission::testing::reset();
    }

    swf::read::AdmitFn admit() {
        return [this](std::uint64_t n) {
            ceiling::set_used(committed);
            admission::note_publish();
            const bool ok = admission::admits_swf_body(n);
            if (ok) committed += n;
            return ok;
        };
    }
    std::uint64_t committed = 0;
};

TEST_F(BodyCeiling, BombsAreRefusedAtTheCeilingBodiesThatFitAreRead) {
    struct Case {
        const char* name;
        swf::Compression compression;
        std::uint32_t declared;
        std::uint64_t zeros;
        bool refused;
    };
    const Case cases[] = {
        {"zlib bomb", swf::Compression::Zlib, 0xFFFFFFFFu, 160 * kMiB, true},
        {"LZMA bomb", swf::Compression::Lzma, 0xFFFFFFFFu, 160 * kMiB, true},
        {"zlib body under the ceiling", swf::Compression::Zlib, 100 * kMiB + 8, 100 * kMiB, false},
    };
    for (const Case& c : cases) {
        committed = 0;
        admission::testing::reset();
        const Bytes file = file_of(c.compression, c.declared, c.zeros);
        ASSERT_LT(file.size(), 2 * kMiB) << c.name;
        auto buf = swf::read::decompress_swf_admitted(file, admit());
        if (c.refused) {
            ASSERT_FALSE(buf) << c.name;
            EXPECT_TRUE(buf.error().is_out_of_memory()) << c.name;
            // The first 128 MiB piece fits; the rest (at least 32 MiB) would pass
            // the ceiling.
            EXPECT_GE(committed, 128 * kMiB) << c.name;
            EXPECT_LE(committed, ceiling::limit()) << c.name;
        } else {
            ASSERT_TRUE(buf) << c.name << ": " << buf.error().to_string();
            EXPECT_EQ(buf->data.size() + 8 + 5, c.zeros + 8) << c.name;  // less rectangle, rate, count
            EXPECT_LE(committed, ceiling::limit()) << c.name;
        }
    }
}

}  // namespace

}  // namespace body_ceiling_test
