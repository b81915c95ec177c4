// Dynamic property tables: growth, deleted slots, the key of a name, and slot
// order against a plainly written model of the probing and rebuild rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "arena_fixture.hpp"
#include "core/avm2/dynamic_key.hpp"
#include "core/avm2/dynamic_map.hpp"

namespace dynamic_map_test {

using namespace pennon_core::avm2;
using pennon_common::avm_string::AvmString;

namespace {

using Map = DynamicMap<DynamicKey, Value>;
using MapArena = avm2_test::ArenaTest;

// Uses the distinct keys 0, 3, 6 and so on, so an insertion never overwrites an entry. Element k
// of the result is the table length once k + 1 entries are in.
std::vector<uint32_t> lengths_after_inserts(int n) {
    Map m;
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) {
        m.insert(DynamicKey::index(static_cast<uint32_t>(i * 3)), Value::integer(i));
        out.push_back(static_cast<uint32_t>(m.length()));
    }
    return out;
}

TEST(DynamicMap, GrowthTable) {
    const auto got = lengths_after_inserts(40);
    // From the rebuild rule: after an insertion with `used` entries and no
    // deletions, the length doubles while 5 * used + 5 > 4 * length.
    uint32_t len = 4;
    // The expected length carries over from one round to the next, because a table without
    // removals only grows. With 2 entries 15 > 16 is false and the length stays 4; with 3, 20 > 16
    // gives 8; with 5, 30 > 32 is false; with 6, 35 > 32 gives 16.
    for (int used = 1; used <= 40; ++used) {
        while (5u * used + 5 > 4 * len) len *= 2;
        EXPECT_EQ(got[used - 1], len) << used << " entries";
    }
    // The first thresholds, as counted by hand.
    EXPECT_EQ(got[0], 4u);
    EXPECT_EQ(got[1], 4u);
    EXPECT_EQ(got[2], 8u);
    EXPECT_EQ(got[4], 8u);
    EXPECT_EQ(got[5], 16u);
}

TEST(DynamicMap, DeletedSlotsWaitForARebuildAtTheSameLength) {
    Map m;
    for (uint32_t i = 0; i < 5; ++i) m.insert(DynamicKey::index(i), Value::integer(1));
    ASSERT_EQ(m.length(), 8u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_TRUE(m.remove(DynamicKey::index(i)).has_value());
    EXPECT_FALSE(m.remove(DynamicKey::index(0)).has_value());
    // Removal marks a slot but does not free it, so used() still counts the five slots while
    // live() drops to zero.
    EXPECT_EQ(m.used(), 5u);
    EXPECT_EQ(m.live(), 0u);
    m.insert(DynamicKey::index(100), Value::integer(2));
    // 6 used slots: 35 > 32 rebuilds, but one live entry keeps the length.
    EXPECT_EQ(m.length(), 8u);
    // The length is chosen from the live count: 5 * 1 + 5 = 10 is not above 32, so 8 slots are
    // enough. Moving only the live entry discards the five deleted slots, which leaves one used.
    EXPECT_EQ(m.used(), 1u);
    EXPECT_EQ(m.get(DynamicKey::index(100))->value.as_integer(), 2);
}

// Scans the slots in order instead of probing, so the answer does not depend on the lookup under
// test. An absent key gives length(), which callers must rule out before using the result as a
// position.
size_t slot_of(const Map& m, const DynamicKey& k) {
    for (size_t i = 0; i < m.length(); ++i)
        if (m.slot(i).state == Map::State::Live && m.slot(i).key == k) return i;
    return m.length();
}

TEST(DynamicMap, SettingAgainKeepsPlaceAndFlag) {
    Map m;
    // The third insertion doubles the table to 8 slots. The later fourth entry gives 25 > 32,
    // which is false, so no rebuild can move key 1 between the two readings of its place.
    for (uint32_t i : {7u, 1u, 12u}) m.insert(DynamicKey::index(i), Value::integer(0));
    m.set_enumerable(DynamicKey::index(1), false);
    m.set_enumerable(DynamicKey::index(99), false);  // no entry: remembered nowhere
    const size_t place = slot_of(m, DynamicKey::index(1));
    ASSERT_LT(place, m.length());
    m.insert(DynamicKey::index(1), Value::integer(5));
    m.insert(DynamicKey::index(99), Value::integer(6));
    EXPECT_EQ(slot_of(m, DynamicKey::index(1)), place);
    EXPECT_EQ(m.get(DynamicKey::index(1))->value.as_integer(), 5);
    EXPECT_FALSE(m.get(DynamicKey::index(1))->enumerable);
    EXPECT_TRUE(m.get(DynamicKey::index(99))->enumerable);
    // Enumeration skips the hidden entry and still finds the others.
    int seen = 0;
    // Enumeration positions are slot numbers plus one, which leaves 0 free to mean both the start
    // and the end. That is why the slot is read at i - 1.
    for (uint32_t i = m.next_enumerant(0); i != 0; i = m.next_enumerant(i)) {
        EXPECT_NE(m.slot(i - 1).key, DynamicKey::index(1));
        ++seen;
    }
    EXPECT_EQ(seen, 3);
}

// A name becomes an index key only if it is the plain decimal form of a number below 2^28 =
// 268435456. A leading zero, a sign, a letter or empty text keeps it a string key, and so does a
// number too large for 32 bits.
TEST_F(MapArena, KeyOfAName) {
    with(11, [](const ConvertContext& cx) {
        const struct {
            const char* name;
            bool index;
            uint32_t value;
        } cases[] = {
            {"10", true, 10},
            {"0", true, 0},
            {"010", false, 0},
            {"", false, 0},
            {"268435455", true, 268435455},
            {"268435456", false, 0},
            {"4294967295", false, 0},
            {"99999999999", false, 0},
            {"1a", false, 0},
            {"-1", false, 0},
        };
        for (const auto& c : cases) {
            const DynamicKey k = DynamicKey::of_name(AvmString::new_utf8(cx.strings.gc(), c.name));
            EXPECT_EQ(k.kind() == DynamicKey::Kind::Uint, c.index) << c.name;
            // The value column means something only for index keys; the zeros in the other rows
            // are never compared.
            if (c.index) {
                EXPECT_EQ(k.as_index(), c.value) << c.name;
            }
        }
        // The same digits held as 16-bit units must give the same key as the narrow text, or one
        // property could occupy two slots.
        const uint16_t wide_ten[] = {'1', '0'};
        const DynamicKey w = DynamicKey::of_name(AvmString::make(cx.strings.gc(), WStr::from_wide(wide_ten)));
        EXPECT_EQ(w, DynamicKey::index(10));
        // The same text in two strings is one key.
        const DynamicKey a = DynamicKey::of_name(AvmString::new_utf8(cx.strings.gc(), "x"));
        const DynamicKey b = DynamicKey::of_name(AvmString::new_utf8(cx.strings.gc(), "x"));
        EXPECT_EQ(a, b);
    });
}

// The rules written out plainly: probe i of hash h is at
// (h + 8i + i(i-1)/2) mod length; deleted slots are skipped by inserts;
// rebuilds move live slots in old slot order.
struct Model {
    struct Entry {
        int state = 0;  // 0 empty, 1 deleted, 2 live
        uint64_t hash = 0;
        std::string name;
    };
    std::vector<Entry> slots;
    // used counts live and deleted slots since the last rebuild and drives the rebuild test; live
    // alone decides the new length.
    size_t used = 0, live = 0;

    // For h = 5 and length 8 the probes go to slots 5, 5, 6, 0. Lengths are powers of two, and
    // with those the sequence reaches every slot, so a search ends as long as one slot is empty.
    static size_t at(uint64_t h, size_t i, size_t len) { return (h + 8 * i + i * (i - 1) / 2) % len; }
    // The loop has no bound of its own. It relies on insert keeping 5 * used + 5 at or below 4 *
    // length, which leaves an empty slot to stop at. Deleted slots are stepped over, as the name
    // may lie behind them.
    long find(const std::string& name, uint64_t h) const {
        if (slots.empty()) return -1;
        for (size_t i = 0;; ++i) {
            const Entry& e = slots[at(h, i, slots.size())];
            if (e.state == 0) return -1;
            if (e.state == 2 && e.name == name) return static_cast<long>(at(h, i, slots.size()));
        }
    }
    // Works from the hash stored in the entry, so a rebuild can place entries again without being
    // given their hashes.
    static void put(std::vector<Entry>& s, Entry e) {
        for (size_t i = 0;; ++i)
            if (s[at(e.hash, i, s.size())].state == 0) {
                s[at(e.hash, i, s.size())] = e;
                return;
            }
    }
    void insert(const std::string& name, uint64_t h) {
        if (slots.empty()) slots.resize(4);
        // A name already present changes nothing here, neither its slot nor the counts, so setting
        // it again cannot cause a rebuild.
        if (find(name, h) >= 0) return;
        put(slots, Entry{2, h, name});
        ++used;
        ++live;
        // With 16 slots, 13 used give 70 > 64 and force a rebuild. If 12 of them are live, 65 > 64
        // doubles the length; if 11 are, 60 keeps it at 16.
        if (5 * used + 5 > 4 * slots.size()) {
            std::vector<Entry> fresh(5 * live + 5 > 4 * slots.size() ? 2 * slots.size() : slots.size());
            for (const Entry& e : slots)
                if (e.state == 2) put(fresh, e);
            slots = fresh;
            used = live;
        }
    }
    void remove(const std::string& name, uint64_t h) {
        const long i = find(name, h);
        if (i < 0) return;
        // Marking the slot empty instead would cut the probe path and hide names placed further
        // along it. used stays as it is until the next rebuild.
        slots[i].state = 1;
        --live;
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (const Entry& e : slots)
            if (e.state == 2) out.push_back(e.name);
        return out;
    }
};

// The # keeps index keys apart from the string keys of these tests, whose names start with a digit
// or k. Narrowing the units loses nothing, as those names are ASCII.
std::string key_text(const DynamicKey& k) {
    if (k.kind() == DynamicKey::Kind::Uint) return "#" + std::to_string(k.as_index());
    std::string s;
    for (uint16_t u : k.as_string().as_wstr()) s.push_back(static_cast<char>(u));
    return s;
}

TEST_F(MapArena, SlotOrderMatchesTheModelForRandomKeySets) {
    std::mt19937 rng(39);
    with(11, [&](const ConvertContext& cx) {
        for (int set = 0; set < 1000; ++set) {
            Map m;
            Model model;
            std::vector<DynamicKey> keys;
            const int n = 1 + static_cast<int>(rng() % 60);
            for (int i = 0; i < n; ++i) {
                std::string name;
                if (rng() % 2) {
                    // Small numbers make repeated keys likely, while the large range passes 2^28,
                    // so some digit names become string keys.
                    name = std::to_string(rng() % (rng() % 2 ? 100 : 400000000));
                } else {
                    name = "k" + std::to_string(rng() % 1000);
                }
                keys.push_back(DynamicKey::of_name(AvmString::new_utf8(cx.strings.gc(), name)));
            }
            // Keys are drawn with repetition, so the steps include overwriting, removing absent
            // keys and inserting again after a removal.
            for (size_t step = 0; step < keys.size() * 2; ++step) {
                const DynamicKey& k = keys[rng() % keys.size()];
                if (rng() % 4 == 0) {
                    m.remove(k);
                    // The model takes the hash from the key itself, so the comparison tests
                    // placement and rebuilding, not the hash function.
                    model.remove(key_text(k), k.slot_hash());
                } else {
                    m.insert(k, Value::integer(static_cast<int32_t>(step)));
                    model.insert(key_text(k), k.slot_hash());
                }
            }
            std::vector<std::string> got;
            for (uint32_t i = m.next_enumerant(0); i != 0; i = m.next_enumerant(i))
                got.push_back(key_text(m.slot(i - 1).key));
            ASSERT_EQ(got, model.order()) << "set " << set;
            // If a set happens to contain only removals, the model never allocates slots, and the
            // map must report length 0 as well.
            ASSERT_EQ(m.length(), model.slots.size()) << "set " << set;
            ASSERT_EQ(m.used(), model.used) << "set " << set;
        }
    });
}

}  // namespace

}  // namespace dynamic_map_test
