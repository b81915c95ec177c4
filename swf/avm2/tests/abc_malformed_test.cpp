// Damaged input: cut-off real files and method bodies, and counts that promise
// far more than the bytes hold.
#include <gtest/gtest.h>

#include "swf/avm2/read.hpp"
#include "swf/avm2/tests/abc_bytes.hpp"
#include "swf/avm2/tests/movie_abc.hpp"

namespace abc_malformed_test {

namespace {

using namespace swf::avm2::types;
using bytecode_test::AbcBytes;
using bytecode_test::AllocationProbe;
using swf::avm2::read::Reader;
using swf::error::AbcParseError;

// Reading a prefix only ever meets the end of the bytes, never a damaged
// field: every cut runs out, and nothing is allocated beyond a small multiple
// of what the prefix holds.
void expect_every_cut_runs_out(const std::vector<std::uint8_t>& abc, std::size_t step) {
    // Holds a quotient, not a byte count: the largest single allocation divided by the length of
    // the prefix.
    std::size_t worst_ratio_bytes = 0;
    // The full length is left out, since an uncut file would read successfully.
    for (std::size_t n = 0; n < abc.size(); n += step) {
        AllocationProbe probe;
        Reader r{std::span(abc).first(n)};
        auto f = r.read();
        ASSERT_FALSE(f) << n;
        ASSERT_TRUE(f.error().is<AbcParseError::UnexpectedEof>()) << n << ": " << f.error().to_string();
        // The floor of 64 avoids dividing by zero at n = 0 and keeps small fixed allocations from
        // dominating short prefixes.
        worst_ratio_bytes = std::max(worst_ratio_bytes, probe.largest() / std::max<std::size_t>(n, 64));
    }
    // Vectors of records grow by doubling over entries of a few bytes each.
    EXPECT_LE(worst_ratio_bytes, 64u);
}

TEST(AbcMalformed, EveryCutOfARealFileRunsOut) {
    for (const char* movie : {"Classes", "Exceptions"}) {
        const auto blocks = bytecode_test::movie_abc(movie);
        expect_every_cut_runs_out(blocks.at(0), 1);
    }
    // The large file, at a stride that still lands inside every kind of record.
    expect_every_cut_runs_out(bytecode_test::movie_abc("Big").at(0), 211);
}

// Decodes each body once in full to record where its instructions end, then decodes every shorter
// prefix from the start. A prefix must fail exactly when its length isn't one of those ends.
TEST(AbcMalformed, EveryCutOfARealMethodBodyEndsInsideAnInstructionOrOnItsBoundary) {
    const auto blocks = bytecode_test::movie_abc("Exceptions");
    Reader file(blocks.at(0));
    auto abc = file.read();
    ASSERT_TRUE(abc);
    for (const MethodBody& body : abc->method_bodies) {
        std::vector<std::size_t> ends;
        Reader whole(body.code);
        while (!whole.empty()) {
            ASSERT_TRUE(whole.read_op());
            // Bytes consumed so far, which is the offset just past the instruction.
            ends.push_back(body.code.size() - whole.remaining());
        }
        for (std::size_t n = 0; n < body.code.size(); ++n) {
            Reader r{std::span(body.code).first(n)};
            std::size_t decoded = 0;
            std::optional<AbcParseError> error;
            while (!r.empty()) {
                auto op = r.read_op();
                if (!op) {
                    error = op.error();
                    break;
                }
                ++decoded;
            }
            // The empty prefix counts as a boundary, because the decoding loop never runs and no
            // error can arise.
            const bool on_boundary = n == 0 || std::find(ends.begin(), ends.end(), n) != ends.end();
            EXPECT_EQ(error.has_value(), !on_boundary) << n;
            if (error) {
                EXPECT_TRUE(error->is<AbcParseError::UnexpectedEof>());
            }
            // Holds after a failure too: an operand read that runs out moves the cursor to the end
            // of the input.
            EXPECT_TRUE(r.empty());
        }
    }
}

TEST(AbcMalformed, HugeCountsCostOnlyTheEntriesPresent) {
    {
        // The probe sees the allocations of this program.
        AllocationProbe probe;
        // Without this check, a probe that recorded nothing would pass every upper bound below.
        std::vector<char> big(1 << 20);
        ASSERT_GE(probe.largest(), big.size());
    }
    struct Case {
        const char* what;
        AbcBytes file;
    };
    AbcBytes ints, strings, methods, params, classes, bodies, code, traits, typename_params, metadata;
    // The largest u30 value, written as the five bytes FF FF FF FF 0F.
    const std::uint32_t huge = 0xFFFFFFFFu;
    ints.version().u30(huge).raw({1, 2, 3});
    // Two huge numbers: the pool's count, and after the complete string "a", the length of the
    // second string.
    strings.version().zeros(3).u30(huge).str("a").u30(huge);
    // The seven zeros are the counts of the seven constant pools, so the next number is the method
    // count.
    methods.version().zeros(7).u30(huge).raw({0, 0, 0, 0});
    params.version().zeros(7).u30(1).u30(huge).raw({0, 1, 1, 1});
    classes.version().zeros(9).u30(huge).raw({1, 0, 0, 0, 0, 0});
    bodies.version().zeros(11).u30(huge).raw({0, 1, 1, 1, 1, 0, 0, 0});
    // One body whose code length is huge while a single code byte follows.
    code.version().zeros(11).u30(1).raw({0, 1, 1, 1, 1}).u30(huge).raw({0x47});
    traits.version().zeros(9).u30(1).raw({1, 0, 0, 0, 0}).u30(huge).raw({1, 0, 0, 0, 0});
    // A pool count of 2 means one stored entry, as index 0 is implicit. That entry is a type name
    // with a huge parameter count.
    typename_params.version().zeros(6).u30(2).raw({0x1D, 1}).u30(huge).raw({1, 1});
    metadata.version().zeros(8).u30(1).raw({1}).u30(huge).raw({1, 2, 3});
    const Case cases[] = {{"ints", ints},        {"strings", strings}, {"methods", methods},
                          {"params", params},    {"classes", classes}, {"bodies", bodies},
                          {"code", code},        {"traits", traits},   {"typename", typename_params},
                          {"metadata", metadata}};
    for (const auto& c : cases) {
        AllocationProbe probe;
        Reader r(c.file.bytes);
        auto f = r.read();
        ASSERT_FALSE(f) << c.what;
        EXPECT_TRUE(f.error().is<AbcParseError::UnexpectedEof>()) << c.what;
        // A fixed limit, independent of the count: reserving for the promised entries would exceed
        // it by far.
        EXPECT_LT(probe.largest(), 4096u) << c.what;
    }
}

TEST(AbcMalformed, AHugeLookupSwitchCountCostsOnlyTheOffsetsPresent) {
    AllocationProbe probe;
    // Opcode, a default offset of 0, the count 0xFFFFFFFF in five bytes, then offsets 1 and 2. The
    // third offset runs out. Were count + 1 computed in 32 bits, it would wrap to 0 and the read
    // would succeed, so this input also guards the 64-bit count.
    const std::vector<std::uint8_t> bytes = {0x1B, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0, 2, 0, 0};
    Reader r(bytes);
    auto op = r.read_op();
    ASSERT_FALSE(op);
    EXPECT_TRUE(op.error().is<AbcParseError::UnexpectedEof>());
    EXPECT_LT(probe.largest(), 4096u);
}

}  // namespace

}  // namespace abc_malformed_test
