#include <gtest/gtest.h>

#include "lso/amf_guard.hpp"
#include "lso/tests/support.hpp"

namespace guard_test {

using namespace lso_codec;
using namespace lso_test;

namespace {

// prefix, then `times` levels, the innermost value, and each level's closing bytes.
Buf nest(const std::string& prefix, const std::string& level, int times, const std::string& inner,
         const std::string& close) {
    Buf out = hex(prefix), one = hex(level), tail = hex(inner), end = hex(close);
    for (int i = 0; i < times; ++i) out.insert(out.end(), one.begin(), one.end());
    out.insert(out.end(), tail.begin(), tail.end());
    for (int i = 0; i < times; ++i) out.insert(out.end(), end.begin(), end.end());
    return out;
}

}  // namespace

TEST(AmfGuard, BudgetFromTheStack) {
    std::size_t b = amf_guard::default_budget();
    EXPECT_GT(b, 128u);  // the test's main thread has megabytes of stack
    EXPECT_LE(b, 1024u);
}

TEST(AmfGuard, CountsNestingOfEveryContainerKind) {
    struct Case {
        const char* prefix;
        const char* level;
        const char* inner;
        const char* close;
        bool amf3;
    };
    const Case cases[] = {
        {"", "0a 00 00 00 01", "05", "", false},                   // strict arrays
        {"", "03 00 01 61", "05", "00 00 09", false},              // objects
        {"", "08 00 00 00 01 00 01 61", "05", "00 00 09", false},  // ECMA arrays
        {"0a 00 00 00 01 11", "09 03 01", "01", "", false},        // AMF3 arrays inside AMF0
        {"", "09 03 01", "01", "", true},                          // AMF3 dense arrays
        {"", "09 01 03 61", "01", "01", true},                     // AMF3 named entries
        {"", "0a 0b 01 03 61", "01", "01", true},                  // AMF3 dynamic objects
        {"", "10 03 00 01", "01", "", true},                       // object vectors
        {"", "11 03 00 04 00", "01", "", true},                    // dictionaries
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Buf deep = nest(c.prefix, c.level, 100, c.inner, c.close);
        Bytes in(deep);
        EXPECT_FALSE(amf_guard::Scan(50).value(in, c.amf3));
        Buf shallow = nest(c.prefix, c.level, 40, c.inner, c.close);
        Bytes ok(shallow);
        EXPECT_TRUE(amf_guard::Scan(50).value(ok, c.amf3));
        EXPECT_TRUE(ok.empty());
    }
}

TEST(AmfGuard, WalksWholeValuesAndTraitReferences) {
    // Sealed class with one member, then an object by trait reference whose sealed value is an array.
    Buf data = hex("09 05 01 0a 13 03 50 03 78 04 05 0a 01 09 03 01 04 01 06 00");
    Bytes in(data);
    amf_guard::Scan scan(10);
    ASSERT_TRUE(scan.value(in, true));
    EXPECT_EQ(in.size(), 2u);  // the trailing string is the next value
    ASSERT_TRUE(scan.value(in, true));
    EXPECT_TRUE(in.empty());

    // Running out of data answers false.
    for (std::size_t n = 0; n + 2 < data.size(); ++n) {
        Bytes cut = Bytes(data).first(n);
        EXPECT_FALSE(amf_guard::Scan(10).value(cut, true)) << n;
    }
    // A huge count the data cannot back answers false without walking it.
    Buf huge = hex("0a ff ff ff ff 05");
    Bytes h(huge);
    EXPECT_FALSE(amf_guard::Scan(10).value(h, false));
}

}  // namespace guard_test
