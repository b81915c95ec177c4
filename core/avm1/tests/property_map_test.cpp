// The ordered map: order, case folding, removal without shifting, rebuilds,
// and the run of element names.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "core/avm1/property_map.hpp"
#include "fixture.hpp"

namespace property_map_test {

using namespace avm1_test;

namespace {

// The names of the run's elements, made as the object layer makes them.
std::function<AvmString(uint32_t)> decimal(Env& env) {
    return [&env](uint32_t i) { return env.str(std::to_string(i)); };
}

std::vector<std::string> names(Env& env, const PropertyMap<int>& m) {
    std::vector<std::string> out;
    m.for_each(decimal(env), [&](AvmString n, int) { out.push_back(utf8(n)); });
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
        EXPECT_EQ(names(env, m), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(*m.get(pennon_wstr::WStr::from_latin1("a"), true), 10);
        EXPECT_EQ(m.remove(pennon_wstr::WStr::from_latin1("a"), true), 10);
        EXPECT_EQ(names(env, m), (std::vector<std::string>{"b", "c"}));
        // Exact keys differing in case are two entries; a folded lookup finds one.
        m.insert(env.str("foo"), 4);
        m.insert(env.str("Foo"), 5);
        EXPECT_EQ(names(env, m), (std::vector<std::string>{"b", "c", "foo", "Foo"}));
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
        m.for_each(decimal(env), [&](AvmString, int v) { seen.push_back(v); });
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

// The index's slots through the steps a map takes: each holds its own
// block (a copy is deep, a move leaves none), and a refused size leaves the
// index as it was.
TEST(HashIndex, OwnsItsSlotsThroughCopiesMovesAndRefusals) {
    using pennon_core::avm1::HashIndex;
    const auto slots = [](const HashIndex& h) {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < h.size(); ++i) out.push_back(h[i]);
        return out;
    };
    struct Case {
        const char* what;
        std::function<std::vector<uint32_t>(HashIndex&)> steps;  // the other index's slots after
        std::vector<uint32_t> want;
        std::vector<uint32_t> other;
    };
    const std::vector<Case> cases = {
        {"made", [&](HashIndex&) { return std::vector<uint32_t>{}; }, {7, 7, 7, 7}, {}},
        {"copied, then the copy changed",
         [&](HashIndex& h) {
             HashIndex c(h);
             c[1] = 3;
             return slots(c);
         },
         {7, 7, 7, 7},
         {7, 3, 7, 7}},
        {"assigned a copy over a bigger one",
         [&](HashIndex& h) {
             HashIndex c;
             EXPECT_TRUE(c.assign(16, 1));
             c = h;
             h[0] = 2;
             return slots(c);
         },
         {2, 7, 7, 7},
         {7, 7, 7, 7}},
        {"moved away",
         [&](HashIndex& h) {
             HashIndex c(std::move(h));
             return slots(c);
         },
         {},
         {7, 7, 7, 7}},
        {"made again smaller",
         [&](HashIndex& h) {
             EXPECT_TRUE(h.assign(2, 0));
             return std::vector<uint32_t>{};
         },
         {0, 0},
         {}},
        {"refused a size past its slot count",
         [&](HashIndex& h) {
             EXPECT_FALSE(h.assign(size_t{UINT32_MAX} + 1, 0));
             return std::vector<uint32_t>{};
         },
         {7, 7, 7, 7},
         {}},
        {"cleared",
         [&](HashIndex& h) {
             h.clear();
             return std::vector<uint32_t>{};
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        HashIndex h;
        EXPECT_TRUE(h.empty()) << c.what;
        ASSERT_TRUE(h.assign(4, 7)) << c.what;
        const std::vector<uint32_t> other = c.steps(h);
        EXPECT_EQ(slots(h), c.want) << c.what;
        EXPECT_EQ(h.empty(), c.want.empty()) << c.what;
        EXPECT_EQ(other, c.other) << c.what;
    }
}

// A copied map past the index size finds every name through its own index.
TEST(PropertyMap, CopiedIndexedMapFindsItsNames) {
    with_env([](Env& env) {
        PropertyMap<int> m;
        for (int i = 0; i < 40; ++i) m.insert(env.str("k" + std::to_string(i)), i);
        PropertyMap<int> c(m);
        for (int i = 0; i < 40; i += 2) m.remove(pennon_wstr::WStr::from_latin1("k" + std::to_string(i)), true);
        for (int i = 40; i < 80; ++i) m.insert(env.str("k" + std::to_string(i)), i);
        for (int i = 0; i < 80; ++i) {
            const int* v = c.get(pennon_wstr::WStr::from_latin1("K" + std::to_string(i)), false);
            if (i < 40) {
                ASSERT_NE(v, nullptr) << i;
                EXPECT_EQ(*v, i);
            } else {
                EXPECT_EQ(v, nullptr) << i;
            }
        }
    });
}

TEST(PropertyMap, RetainKeepsOrder) {
    with_env([](Env& env) {
        PropertyMap<int> m;
        for (int i = 0; i < 20; ++i) m.insert(env.str("k" + std::to_string(i)), i);
        m.retain([](uint32_t, int v) { return v % 3 == 0; });
        std::vector<int> seen;
        m.for_each(decimal(env), [&](AvmString, int v) { seen.push_back(v); });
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

// Threads take ids in blocks: ids taken at once on several threads, one by
// one and in runs (a run past a block included), are never given twice.
TEST(PropertyMap, PropertyIdsAreUniqueAcrossThreads) {
    constexpr int kThreads = 4, kEach = 20000;
    std::vector<std::vector<uint32_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const uint32_t n = i % 1000 == 999 ? 5000 : 1 + i % 3;
                const uint32_t first = n == 1 ? next_property_id() : next_property_ids(n);
                for (uint32_t k = 0; k < n; ++k) taken[t].push_back(first + k);
            }
        });
    for (auto& th : threads) th.join();
    std::vector<uint32_t> all;
    for (const auto& v : taken) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_GE(all.front(), 1u);
}

// Elements appended as a run are found by value in small and big maps; a
// removed one is gone, and the same name added again is found where it went;
// squeezes keep a whole run and dissolve one with holes, and every name is
// still found once. Names that only look like indices ("01", "-1") are never
// taken for elements.
TEST(PropertyMap, TheRunOfElementsIsFoundByValueThroughChanges) {
    with_env([](Env& env) {
        const auto w = [](const std::string& t) { return pennon_wstr::WStr::from_latin1(t); };
        // The run made element by element, or a new array's at once.
        for (const bool at_once : {false, true})
            for (const int n : {5, 3000}) {
                PropertyMap<int> m;
                m.insert(env.str("constructor"), -1);
                const uint16_t before = m.additions();
                if (at_once) {
                    ASSERT_TRUE(
                        m.append_new_run(static_cast<uint32_t>(n), [](uint32_t i) { return static_cast<int>(i); }));
                    // Not twice: the map holds a run now.
                    EXPECT_FALSE(m.append_new_run(1, [](uint32_t) { return 0; }));
                } else {
                    for (int i = 0; i < n; ++i)
                        m.append_element(env.str(std::to_string(i)), static_cast<uint32_t>(i), i);
                }
                EXPECT_EQ(static_cast<uint16_t>(m.additions() - before), static_cast<uint16_t>(n));
                EXPECT_EQ(m.len(), static_cast<uint32_t>(n + 1));
                std::vector<std::string> order{"constructor"};
                for (int i = 0; i < n; ++i) order.push_back(std::to_string(i));
                EXPECT_EQ(names(env, m), order);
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
                // More holes than elements: the run dissolves, named, and every name stays.
                const auto kept = [](int i) { return i < 3 || i % 4 == 0; };
                for (int i = 3; i < n - 1; ++i)
                    if (!kept(i)) {
                        ASSERT_TRUE(m.remove(w(std::to_string(i)), true));
                    }
                m.dissolve_sparse_run(decimal(env));
                for (int i = 0; i < 20; ++i) m.insert(env.str("x" + std::to_string(i)), i);
                if (n > 100) {
                    EXPECT_EQ(m.run_len(), 0u);
                }
                for (int i = 0; i < n - 1; ++i) {
                    const int* v = m.get(w(std::to_string(i)), true);
                    if (!kept(i)) EXPECT_EQ(v, nullptr) << i;
                    else ASSERT_NE(v, nullptr) << i;
                }
                EXPECT_EQ(*m.get(w("2"), true), 22);
                int count = 0;
                m.for_each(decimal(env), [&](AvmString name, int) { count += utf8(name) == "0" ? 1 : 0; });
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

// Misses answered without a walk and the kept place of "__proto__" against
// a plain list of the live names, through every kind of change: additions,
// removals (holes, squeezes), runs of elements made, shifted, holed and
// dissolved, clears; small maps (walked) and big ones (indexed).
TEST(PropertyMap, FindsAgreeWithTheLiveNamesThroughChanges) {
    with_env([](Env& env) {
        const auto w = [](const std::string& t) { return pennon_wstr::WStr::from_latin1(t); };
        std::vector<std::string> pool = {"__proto__", "__PROTO__", "_x", "_y", "constructor",
                                         "length",    "LENGTH",    "a",  "B"};
        for (int i = 0; i < 12; ++i) pool.push_back(std::to_string(i));
        for (int i = 0; i < 40; ++i) pool.push_back("n" + std::to_string(i));
        const WStr proto = WStr::from_latin1("__proto__");
        const uint64_t proto_hash = name_hash(proto);
        const WStr length = WStr::from_latin1("length");
        const uint64_t length_hash = name_hash(length);
        uint64_t seed = 12345;
        const auto next = [&seed](uint32_t n) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<uint32_t>((seed >> 33) % n);
        };
        for (int round = 0; round < 40; ++round) {
            PropertyMap<int> m;
            std::vector<std::pair<std::string, int>> live;  // in insertion order
            const auto index_of = [&](const std::string& n) {
                for (size_t i = 0; i < live.size(); ++i)
                    if (live[i].first == n) return static_cast<int>(i);
                return -1;
            };
            for (int step = 0; step < 300; ++step) {
                const uint32_t op = next(100);
                const std::string& n = pool[next(static_cast<uint32_t>(pool.size()))];
                if (op < 45) {
                    m.insert(env.str(n), step);
                    if (const int i = index_of(n); i >= 0) live[i].second = step;
                    else live.emplace_back(n, step);
                } else if (op < 60) {
                    // The next element of an array, joining its run where it can.
                    const auto e = std::to_string(m.run_len());
                    if (index_of(e) < 0) {
                        m.append_or_extend(env.str(e), name_hash(w(e)), step);
                        live.emplace_back(e, step);
                    }
                } else if (op < 90) {
                    const auto removed = m.remove(w(n), true);
                    const int i = index_of(n);
                    ASSERT_EQ(removed.has_value(), i >= 0) << n;
                    if (i >= 0) live.erase(live.begin() + i);
                    // As a delete does: a run mostly of holes takes names.
                    if (op >= 80) m.dissolve_sparse_run(decimal(env));
                } else if (op < 97) {
                    if (m.run_len() != 0 && m.run_whole()) {
                        // Element i takes i + 1's value; the last goes.
                        const uint32_t len = m.run_len();
                        std::vector<int> values;
                        for (uint32_t j = 0; j < len; ++j) values.push_back(*m.get(w(std::to_string(j)), true));
                        m.shift_run();
                        std::vector<std::pair<std::string, int>> rest;
                        for (const auto& [name, v] : live)
                            if (PropertyMap<int>::element_index(w(name)) >= len) rest.emplace_back(name, v);
                        for (uint32_t j = 0; j + 1 < len; ++j) rest.emplace_back(std::to_string(j), values[j + 1]);
                        live = rest;
                    }
                } else {
                    m.clear();
                    live.clear();
                }
                for (const std::string& name : pool) {
                    const int i = index_of(name);
                    const int* got = m.get(w(name), true);
                    ASSERT_EQ(got != nullptr, i >= 0) << name << " at step " << step;
                    if (got) {
                        ASSERT_EQ(*got, live[i].second) << name;
                    }
                }
                const uint32_t pos = m.find_proto(proto, proto_hash);
                ASSERT_EQ(pos, m.find_hashed(proto, proto_hash, true)) << "step " << step;
                if (pos != PropertyMap<int>::NONE) {
                    ASSERT_EQ(utf8(m.name(pos)), "__proto__");
                }
                for (const bool cs : {false, true})
                    ASSERT_EQ(m.find_length(length, length_hash, cs), m.find_hashed(length, length_hash, cs))
                        << "step " << step << (cs ? " exact" : " folded");
                std::vector<std::string> order;
                for (const auto& entry : live) order.push_back(entry.first);
                ASSERT_EQ(names(env, m), order) << "step " << step;
            }
        }
    });
}

// The count of additions moves with each entry added, by any path, and with
// nothing else (a store over an entry, a removal, a squeeze, a clear, a
// shift); its wrap starts a new lookup epoch, so an equal count never hides
// an added name.
TEST(PropertyMap, AdditionsCountEntriesAddedAndNothingElse) {
    with_env([](Env& env) {
        struct Case {
            const char* what;
            std::function<void(PropertyMap<int>&)> change;
            uint16_t added;
        };
        const std::vector<Case> cases = {
            {"insert of a new name", [&](PropertyMap<int>& m) { m.insert(env.str("new"), 1); }, 1},
            {"insert over a name", [&](PropertyMap<int>& m) { m.insert(env.str("b"), 9); }, 0},
            {"append", [&](PropertyMap<int>& m) { m.append(env.str("z"), name_hash(env.str("z")), 1); }, 1},
            {"append unheld", [&](PropertyMap<int>& m) { m.append_unheld(env.str("z"), name_hash(env.str("z")), 1); },
             1},
            {"element joining the run", [&](PropertyMap<int>& m) { m.append_element(env.str("2"), 2, 1); }, 1},
            {"element past the run", [&](PropertyMap<int>& m) { m.append_element(env.str("7"), 7, 1); }, 1},
            {"removal", [&](PropertyMap<int>& m) { m.remove(pennon_wstr::WStr::from_latin1("b"), true); }, 0},
            {"removals and a squeeze",
             [&](PropertyMap<int>& m) {
                 for (int i = 0; i < 20; ++i) m.insert(env.str("t" + std::to_string(i)), i);
                 for (int i = 0; i < 20; ++i) m.remove(pennon_wstr::WStr::from_latin1("t" + std::to_string(i)), true);
                 m.insert(env.str("after"), 1);
             },
             21},
            {"shift of the run", [&](PropertyMap<int>& m) { m.shift_run(); }, 0},
            {"clear", [&](PropertyMap<int>& m) { m.clear(); }, 0},
            {"quiet store", [&](PropertyMap<int>& m) { m.value_mut(0) = 5; }, 0},
        };
        for (const Case& c : cases) {
            PropertyMap<int> m;
            m.insert(env.str("b"), 2);
            m.append_element(env.str("0"), 0, 0);
            m.append_element(env.str("1"), 1, 1);
            ASSERT_EQ(m.run_len(), 2u);
            const uint16_t before = m.additions();
            EXPECT_EQ(before, 3) << c.what;
            c.change(m);
            EXPECT_EQ(static_cast<uint16_t>(m.additions() - before), c.added) << c.what;
        }
        PropertyMap<int> m;
        m.insert(env.str("a"), 0);
        const uint16_t at = m.additions();
        // Unobserved, the map starts a new epoch only where its count wraps.
        std::vector<uint32_t> moved_at;
        for (uint32_t i = 0; i < 0x10000; ++i) {
            const uint64_t epoch = lookup_epoch();
            m.insert(env.str("n" + std::to_string(i)), 1);
            if (lookup_epoch() != epoch) moved_at.push_back(m.additions());
        }
        EXPECT_EQ(m.additions(), at);
        EXPECT_EQ(moved_at, std::vector<uint32_t>{0});
    });
}

// append_known (a new object's own names) leaves each map as append does:
// with room made or not, after a hole or a run, past the size of an index,
// observed or not (the lookup epoch moves alike).
// A small map refuses most names it lacks without a walk: a new object's
// own entries and one member each (every pair of member names, both
// orders), asked for each other member name. A held name is never refused.
TEST(PropertyMap, SmallMapsRefuseMostNamesTheyLack) {
    with_env([](Env& env) {
        std::vector<std::string> members = {"x", "y", "m", "len", "vx", "vy"};
        for (int i = 0; i < 34; ++i) members.push_back("n" + std::to_string(i));
        int asked = 0, passed = 0;
        for (const std::string& held : members) {
            PropertyMap<int> m;
            for (const std::string& n : {std::string("__proto__"), std::string("__constructor__"), held})
                m.insert(env.str(n), 1);
            for (const std::string& n : {std::string("__proto__"), std::string("__constructor__"), held})
                ASSERT_TRUE(m.may_hold(name_hash(WStr::from_latin1(n)))) << n;
            for (const std::string& other : members) {
                if (other == held) continue;
                ++asked;
                if (m.may_hold(name_hash(WStr::from_latin1(other)))) ++passed;
            }
        }
        // One bit a name lets about one in twenty pass here (3 of 64 bits).
        EXPECT_LT(passed * 50, asked) << passed << " of " << asked;
    });
}

TEST(PropertyMap, KnownAppendsMakeTheMapAppendMakes) {
    with_env([](Env& env) {
        struct Case {
            const char* what;
            std::function<void(PropertyMap<int>&)> before;
            int appended;
        };
        const std::vector<Case> cases = {
            {"room made", [](PropertyMap<int>& m) { m.reserve_entries(4); }, 3},
            {"no room", [](PropertyMap<int>&) {}, 3},
            {"after a hole",
             [&](PropertyMap<int>& m) {
                 m.reserve_entries(6);
                 m.insert(env.str("kept"), 1);
                 m.insert(env.str("gone"), 2);
                 m.remove(pennon_wstr::WStr::from_latin1("gone"), true);
             },
             3},
            {"after a run", [&](PropertyMap<int>& m) { m.append_element(env.str("0"), 0, 7); }, 3},
            {"past the index size", [](PropertyMap<int>& m) { m.reserve_entries(16); }, 12},
            {"observed",
             [](PropertyMap<int>& m) {
                 m.reserve_entries(4);
                 m.observe();
             },
             3},
        };
        const char* const all[] = {
            "__proto__", "__constructor__", "constructor", "length", "a", "b", "c", "d", "e", "f", "g", "h"};
        for (const Case& c : cases) {
            PropertyMap<int> known;
            PropertyMap<int> general;
            c.before(known);
            c.before(general);
            const uint64_t epoch = lookup_epoch();
            for (int i = 0; i < c.appended; ++i) {
                const AvmString n = env.str(all[i]);
                EXPECT_EQ(known.append_known(n, name_hash(n), i), general.append(n, name_hash(n), i)) << c.what;
            }
            EXPECT_EQ(lookup_epoch() != epoch, known.observed()) << c.what;
            EXPECT_EQ(names(env, known), names(env, general)) << c.what;
            EXPECT_EQ(known.additions(), general.additions()) << c.what;
            EXPECT_EQ(known.walked_slots(), general.walked_slots()) << c.what;
            const auto proto = pennon_wstr::WStr::from_latin1("__proto__");
            EXPECT_EQ(known.find_proto(proto, name_hash(proto)), general.find_proto(proto, name_hash(proto))) << c.what;
            const auto length = pennon_wstr::WStr::from_latin1("length");
            EXPECT_EQ(known.find_length(length, name_hash(length), true),
                      general.find_length(length, name_hash(length), true))
                << c.what;
            for (const char* n : all) {
                const auto w = pennon_wstr::WStr::from_latin1(n);
                EXPECT_EQ(known.find(w, true), general.find(w, true)) << c.what << " " << n;
                EXPECT_EQ(known.may_hold(name_hash(w)), general.may_hold(name_hash(w))) << c.what << " " << n;
            }
            const auto folded = pennon_wstr::WStr::from_latin1("CONSTRUCTOR");
            EXPECT_EQ(known.find(folded, false), general.find(folded, false)) << c.what;
        }
    });
}

}  // namespace

}  // namespace property_map_test
