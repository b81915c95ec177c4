#include "core/scripting/amf_guard.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "testlib/logs/log_lines.hpp"

namespace pennon_core::amf_guard {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `depth` AMF3 arrays, each the one dense element of the one outside it.
Bytes nested_amf3_arrays(int depth) {
    Bytes out;
    for (int i = 0; i < depth; ++i) {
        bool innermost = i == depth - 1;
        out.insert(out.end(), {0x09, static_cast<std::uint8_t>(innermost ? 0x01 : 0x03), 0x01});
    }
    return out;
}

// `depth` AMF0 strict arrays of one element.
Bytes nested_amf0_arrays(int depth) {
    Bytes out;
    for (int i = 0; i < depth; ++i)
        out.insert(out.end(), {0x0A, 0, 0, 0, static_cast<std::uint8_t>(i == depth - 1 ? 0 : 1)});
    return out;
}

TEST(AmfGuard, NestingAgainstTheBudget) {
    struct Case {
        Bytes data;
        Mode mode;
        std::uint32_t budget;
        bool accepted;
    };
    const Case cases[] = {
        {nested_amf3_arrays(1024), Mode::Amf3, 1024, true},
        {nested_amf3_arrays(1025), Mode::Amf3, 1024, false},
        {nested_amf3_arrays(2000), Mode::Amf3, 1024, false},
        {nested_amf0_arrays(128), Mode::Amf0, 128, true},
        {nested_amf0_arrays(129), Mode::Amf0, 128, false},
        {{0x05, 0x40, 0, 0, 0, 0, 0, 0, 0}, Mode::Amf3, 0, true},  // a lone number
        {{0x09, 0x01, 0x01}, Mode::Amf3, 0, false},                // any container
        {{0x11, 0x09, 0x01, 0x01}, Mode::Amf0, 1, false},          // AMF3 inside AMF0 counts
        {{0x09, 0x03, 0x01}, Mode::Amf3, 0, false},                // truncated, but already too deep
        {{0x09, 0x03}, Mode::Amf3, 1024, true},                    // truncated: the decoder reports it
    };
    for (const Case& c : cases) {
        Scan scan(c.data, c.budget);
        EXPECT_EQ(scan.value(c.mode), c.accepted) << &c - cases;
    }
}

TEST(AmfGuard, StructuresItCanAndCannotFollow) {
    // An AMF0 object whose properties end with a key followed by the end marker.
    Bytes amf0_object = {0x03, 0x00, 0x01, 'a', 0x09, 0x01, 0x01};
    Scan a(amf0_object, 8);
    EXPECT_TRUE(a.value(Mode::Amf0));
    EXPECT_EQ(a.position(), 5u);
    EXPECT_FALSE(a.ended());

    // Externalizable traits end the scan: deep data after it is not looked at.
    Bytes ext = {0x0A, 0x07, 0x01};
    Bytes deep = nested_amf3_arrays(50);
    ext.insert(ext.end(), deep.begin(), deep.end());
    Scan b(ext, 4);
    EXPECT_TRUE(b.value(Mode::Amf3));
    EXPECT_TRUE(b.ended());

    // A dynamic object with one sealed member and one dynamic member, both arrays.
    Bytes dynamic = {0x0A, 0x1B, 0x01, 0x03, 'x'};                       // traits: 1 sealed, dynamic, no class name
    dynamic.insert(dynamic.end(), {0x09, 0x01, 0x01});                   // sealed x = []
    dynamic.insert(dynamic.end(), {0x03, 'y', 0x09, 0x01, 0x01, 0x01});  // y = [], then the empty key
    Scan c(dynamic, 2);
    EXPECT_TRUE(c.value(Mode::Amf3));
    EXPECT_EQ(c.position(), dynamic.size());
    Scan c_tight(dynamic, 1);
    EXPECT_FALSE(c_tight.value(Mode::Amf3));
}

Bytes lso_file(std::uint8_t version, const Bytes& body) {
    static constexpr std::uint8_t kHeader[] = {0x00, 0xBF, 0, 0, 0,    0,    'T', 'C', 'S', 'O', 0x00, 0x04,
                                               0,    0,    0, 0, 0x00, 0x02, 's', 'o', 0,   0,   0};
    Bytes f(std::begin(kHeader), std::end(kHeader));
    f.push_back(version);
    for (std::uint8_t b : body) f.push_back(b);
    return f;
}

TEST(AmfGuard, SharedObjectFiles) {
    // AMF3 entries: the second one uses the traits the first one defined.
    Bytes amf3_body = {0x03, 'a', 0x0A, 0x13, 0x01, 0x03, 'v', 0x04, 0x01, 0x00};  // a = {v: 1}
    Bytes second = {0x03, 'b', 0x0A, 0x01};  // b = object of traits 0, v = nested arrays
    Bytes deep = nested_amf3_arrays(10);
    second.insert(second.end(), deep.begin(), deep.end());
    second.push_back(0x00);
    Bytes both = amf3_body;
    both.insert(both.end(), second.begin(), second.end());

    Bytes amf0_body = {0x00, 0x01, 'k'};
    Bytes deep0 = nested_amf0_arrays(10);
    amf0_body.insert(amf0_body.end(), deep0.begin(), deep0.end());
    amf0_body.push_back(0x00);

    Bytes cut = lso_file(0, amf0_body);
    cut.resize(20);
    struct Case {
        Bytes file;
        std::uint32_t budget;
        bool accepted;
    };
    const Case cases[] = {
        {lso_file(3, amf3_body), 1, true},
        {lso_file(3, both), 11, true},  // the object and its ten arrays
        {lso_file(3, both), 10, false},
        {lso_file(0, amf0_body), 10, true},
        {lso_file(0, amf0_body), 9, false},
        {lso_file(2, amf0_body), 0, true},  // another version: not ours to refuse
        {cut, 0, true},                     // the header cut short
    };
    for (const Case& c : cases) EXPECT_EQ(lso_within_depth(c.file, c.budget), c.accepted) << &c - cases;
}

// On an 8 MiB thread the stack leaves room for the full 1,024 levels.
TEST(AmfGuard, BudgetFromTheThreadsStack) {
    struct Seen {
        std::uint32_t budget = 0;
        bool accepts_1024 = false, accepts_1025 = true;
    } seen;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 8 << 20), 0);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        auto& s = *static_cast<Seen*>(arg);
        Bytes ok = nested_amf3_arrays(1024), deep = nested_amf3_arrays(1025);
        Scan a(ok);
        s.budget = a.budget();
        s.accepts_1024 = a.value(Mode::Amf3);
        Scan b(deep);
        s.accepts_1025 = b.value(Mode::Amf3);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &seen), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(seen.budget, 1024u);
    EXPECT_TRUE(seen.accepts_1024);
    EXPECT_FALSE(seen.accepts_1025);
}

TEST(AmfGuard, OneErrorLineForAllRefusals) {
    pennon::testing::LogLines log("pennon_core::amf_guard");
    Bytes data = nested_amf3_arrays(2000);
    for (int i = 0; i < 2; ++i) {
        Scan scan(data, 1024);
        ASSERT_FALSE(scan.value(Mode::Amf3));
        log_refused("ByteArray.readObject", "the value nests too deep");
    }
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);  // the second goes to debug level
    EXPECT_EQ(lines[0],
              "AMF: ByteArray.readObject refused: the value nests too deep (further refusals "
              "logged at debug level)");
}

}  // namespace
}  // namespace pennon_core::amf_guard
