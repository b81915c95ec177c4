// The ordered map: order, case folding, removal without shifting, rebuilds,
// and the run of element names.
#include <gtest/gtest.h>

#include "core/avm1/property_map.hpp"
#include "fixture.hpp"

namespace property_map_test {

using namespace avm1_test;

namespace {

std::vector<std::string> names(const PropertyMap<int>& m) {
    std::vector<std::string> out;
    m.for_each([&](AvmString n, int) { out.push_back(utf8(n)); });
    return out;
}

TEST(PropertyMap, HashFoldsCaseInBothWidths) {
    const uint16_t wide_x[] = {'_', 'X'};
    const auto a = name_hash(pennon_wstr::WStr::from_latin1("_x"));
    EXPECT_EQ(a, name_hash(pennon_wstr::WStr::from_latin1("_X")));
    EXPECT_EQ(a, name_hash(pennon_wstr::WStr::from_wide(pennon_wstr::Wide(wide_x, 2))));
    const uint8_t e_small[] = {0xE9};
    const uint16_t e_capital[] = {0xC9};
    EXPECT_EQ(name_hash(pennon_wstr::WStr::from_bytes(pennon_wstr::Bytes(e_small, 1))),
              name_hash(pennon_wstr::WStr::from_wide(pennon_wstr::Wide(e_capital, 1))));
    EXPECT_NE(a, name_hash(pennon_wstr::WStr::from_latin1("_y")));
}

TEST(PropertyMap, OrderReplaceRemoveAndCase) {
    with_env([](Env& env) {
        PropertyMap<int> m;
        m.insert(env.str("a"), 1);
        m.insert(env.str("b"), 2);
        m.insert(env.str("c"), 3);
        m.insert(env.str("a"), 10);  // replaced in place
        EXPECT_EQ(names(m), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(*m.get(pennon_wstr::WStr::from_latin1("a"), true), 10);
        EXPECT_EQ(m.remove(pennon_wstr::WStr::from_latin1("a"), true), 10);
        EXPECT_EQ(names(m), (std::vector<std::string>{"b", "c"}));
        // Exact keys differing in case are two entries; a folded lookup finds one.
        m.insert(env.str("foo"), 4);
        m.insert(env.str("Foo"), 5);
        EXPECT_EQ(names(m), (std::vector<std::string>{"b", "c", "foo", "Foo"}));
        const int* found = m.get(pennon_wstr::WStr::from_latin1("FOO"), false);
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(*found == 4 || *found == 5);
        EXPECT_EQ(m.get(pennon_wstr::WStr::from_latin1("FOO"), true), nullptr);
    });
}

TEST(PropertyMap, BigMapKeepsOrderThroughRemovalsAndSqueezes) {
    with_env([](Env& env) {
        PropertyMap<int> m;
        const int n = 5000;
        for (int i = 0; i < n; ++i) m.insert(env.str(std::to_string(i)), i);
        // Remove every even entry, then insert new ones: the holes are squeezed
        // out and the order of the rest holds.
        for (int i = 0; i < n; i += 2) {
            ASSERT_TRUE(m.remove(pennon_wstr::WStr::from_latin1(std::to_string(i)), true));
        }
        for (int i = n; i < n + 3000; ++i) m.insert(env.str(std::to_string(i)), i);
        EXPECT_EQ(m.len(), static_cast<uint32_t>(n / 2 + 3000));
        std::vector<int> seen;
        m.for_each([&](AvmString, int v) { seen.push_back(v); });
        std::vector<int> want;
        for (int i = 1; i < n; i += 2) want.push_back(i);
        for (int i = n; i < n + 3000; ++i) want.push_back(i);
        EXPECT_EQ(seen, want);
        // Every kept and new key is found through the rebuilt index; removed ones are not.
        for (int i = 0; i < n + 3000; ++i) {
            const bool present = i >= n || i % 2 == 1;
            EXPECT_EQ(m.get(pennon_wstr::WStr::from_latin1(std::to_string(i)), true) != nullptr, present) << i;
        }
        // Clearing it by removals leaves an empty map.
        for (uint32_t pos = 0; pos < m.slot_count(); ++pos)
            if (m.live(pos)) m.remove_at(pos);
        EXPECT_TRUE(m.is_empty());
        EXPECT_EQ(m.slot_count(), 0u);
    });
}

TEST(PropertyMap, RetainKeepsOrder) {
    with_env([](Env& env) {
        PropertyMap<int> m;
        for (int i = 0; i < 20; ++i) m.insert(env.str("k" + std::to_string(i)), i);
        m.retain([](AvmString, int v) { return v % 3 == 0; });
        std::vector<int> seen;
        m.for_each([&](AvmString, int v) { seen.push_back(v); });
        EXPECT_EQ(seen, (std::vector<int>{0, 3, 6, 9, 12, 15, 18}));
        EXPECT_NE(m.get(pennon_wstr::WStr::from_latin1("K9"), false), nullptr);
        EXPECT_EQ(m.get(pennon_wstr::WStr::from_latin1("k10"), true), nullptr);
    });
}

TEST(PropertyMap, ResolveNameIsNoted) {
    // The flag is process-wide and other tests may have set it already; the
    // name test itself is checked on its own.
    EXPECT_FALSE(is_resolve_name(pennon_wstr::WStr::from_latin1("__resolv")));
    EXPECT_FALSE(is_resolve_name(pennon_wstr::WStr::from_latin1("__resolvee")));
    EXPECT_TRUE(is_resolve_name(pennon_wstr::WStr::from_latin1("__ReSoLvE")));
    with_env([](Env& env) {
        PropertyMap<int> m;
        m.insert(env.str("__RESOLVE"), 1);
        EXPECT_TRUE(resolve_named());
    });
}

TEST(PropertyMap, PropertyIdsCount) {
    const uint32_t a = next_property_id();
    const uint32_t b = next_property_id();
    EXPECT_GE(a, 1u);
    EXPECT_EQ(b, a + 1);
}

// Elements appended as a run are found by value in small and big maps; a
// removed one is gone, and the same name added again is found where it went;
// squeezes keep a whole run and dissolve one with holes, and every name is
// still found once. Names that only look like indices ("01", "-1") are never
// taken for elements.
TEST(PropertyMap, TheRunOfElementsIsFoundByValueThroughChanges) {
    with_env([](Env& env) {
        const auto w = [](const std::string& t) { return pennon_wstr::WStr::from_latin1(t); };
        for (const int n : {5, 3000}) {
            PropertyMap<int> m;
            m.insert(env.str("constructor"), -1);
            for (int i = 0; i < n; ++i) m.append_element(env.str(std::to_string(i)), static_cast<uint32_t>(i), i);
            m.insert(env.str("length"), n);
            ASSERT_EQ(m.run_len(), static_cast<uint32_t>(n));
            ASSERT_EQ(m.run_base(), 1u);
            for (int i = 0; i < n; ++i) ASSERT_EQ(*m.get(w(std::to_string(i)), true), i) << i;
            EXPECT_EQ(m.get(w(std::to_string(n)), true), nullptr);
            EXPECT_EQ(m.get(w("01"), true), nullptr);
            EXPECT_EQ(m.get(w("-1"), true), nullptr);
            EXPECT_EQ(*m.get(w("length"), false), n);
            // A named entry "01" is its own entry, not element 1.
            m.insert(env.str("01"), 100);
            EXPECT_EQ(*m.get(w("01"), true), 100);
            EXPECT_EQ(*m.get(w("1"), true), 1);
            // A hole, then the name again: found at its new place, once.
            EXPECT_EQ(m.remove(w("2"), true), 2);
            EXPECT_FALSE(m.run_whole());
            EXPECT_EQ(m.get(w("2"), true), nullptr);
            m.insert(env.str("2"), 22);
            EXPECT_EQ(*m.get(w("2"), true), 22);
            // The last element leaves the run; added again it is an ordinary entry.
            EXPECT_EQ(m.remove(w(std::to_string(n - 1)), true), n - 1);
            EXPECT_EQ(m.run_len(), static_cast<uint32_t>(n - 1));
            m.insert(env.str(std::to_string(n - 1)), 7);
            EXPECT_EQ(*m.get(w(std::to_string(n - 1)), true), 7);
            // Enough holes to squeeze: the run dissolves and every name stays.
            const auto kept = [](int i) { return i < 3 || i % 4 == 0; };
            for (int i = 3; i < n - 1; ++i)
                if (!kept(i)) ASSERT_TRUE(m.remove(w(std::to_string(i)), true));
            for (int i = 0; i < 20; ++i) m.insert(env.str("x" + std::to_string(i)), i);
            if (n > 100) EXPECT_EQ(m.run_len(), 0u);
            for (int i = 0; i < n - 1; ++i) {
                const int* v = m.get(w(std::to_string(i)), true);
                if (!kept(i)) EXPECT_EQ(v, nullptr) << i;
                else ASSERT_NE(v, nullptr) << i;
            }
            EXPECT_EQ(*m.get(w("2"), true), 22);
            int count = 0;
            m.for_each([&](AvmString name, int) { count += utf8(name) == "0" ? 1 : 0; });
            EXPECT_EQ(count, 1);
        }
        // A whole run survives a squeeze, moved down with its entries.
        PropertyMap<int> m;
        for (int i = 0; i < 40; ++i) m.insert(env.str("a" + std::to_string(i)), i);
        for (int i = 0; i < 30; ++i) m.append_element(env.str(std::to_string(i)), static_cast<uint32_t>(i), i);
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(m.remove(w("a" + std::to_string(i)), true));
        m.insert(env.str("b"), 1);  // squeezes the 40 holes out
        EXPECT_EQ(m.run_len(), 30u);
        EXPECT_EQ(m.run_base(), 0u);
        EXPECT_TRUE(m.run_whole());
        for (int i = 0; i < 30; ++i) ASSERT_EQ(*m.get(w(std::to_string(i)), true), i) << i;
        EXPECT_EQ(*m.get(w("b"), true), 1);
    });
}

}  // namespace

}  // namespace property_map_test
