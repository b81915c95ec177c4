#include "core/frame/weak_tables.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

#include "core/frame/gc_paced_arena.hpp"
#include "gc/arena.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::weak_tables_test {
namespace {

struct Movie {
    static constexpr bool gc_leaf = true;
};
struct Character {
    static constexpr bool gc_leaf = true;
};
struct Library {
    pennon_gc::Gc<Movie> movie;  // a library may refer back to its own movie
    pennon_gc::Gc<Character> character;
    std::vector<SoundHandle> sounds;
    void sound_handles(std::vector<SoundHandle>& out) const { out.insert(out.end(), sounds.begin(), sounds.end()); }
    void trace(pennon_gc::Tracer& t) const {
        t.visit(movie);
        t.visit(character);
    }
};
struct Class {
    static constexpr bool gc_leaf = true;
};
struct Symbol {
    pennon_gc::Gc<Character> character;
    void trace(pennon_gc::Tracer& t) const { t.visit(character); }
};
// A key is either a string or a weak character, so only the entries with object keys can die.
struct Dict {
    std::vector<std::pair<std::variant<std::string, pennon_gc::GcWeak<Character>>, int>> entries;
    void trace(pennon_gc::Tracer& t) const {
        for (const auto& [k, v] : entries) {
            if (auto* w = std::get_if<pennon_gc::GcWeak<Character>>(&k)) t.visit(*w);
        }
    }
    // Asked before removal, so settle() takes write access only to a dictionary that has something
    // to lose.
    bool has_dead_object_keys(const pennon_gc::Finalization& fc) const {
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
            auto* w = std::get_if<pennon_gc::GcWeak<Character>>(&e.first);
            return w && fc.is_dead(*w);
        });
    }
    // The number removed matters to the caller: settle() reports a pass that removed keys as
    // unfinished.
    std::size_t remove_dead_object_keys(const pennon_gc::Finalization& fc) {
        return std::erase_if(entries, [&](const auto& e) {
            auto* w = std::get_if<pennon_gc::GcWeak<Character>>(&e.first);
            return w && fc.is_dead(*w);
        });
    }
};

using Tables = WeakTables<Movie, Library, Class, Symbol, Dict>;
// Objects in held are kept alive by the root itself. An object reachable only through the tables'
// weak keys dies at the next collection.
struct Root {
    Tables tables;
    std::vector<pennon_gc::GcErased> held;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(tables);
        t.visit(held);
    }
};

// The result of settle() is passed on, because false tells the collector that marking must resume.
auto settle = [](pennon_gc::Finalization& fc, Root& root) { root.tables.settle(fc); };

class WeakTablesTest : public ::testing::Test {
protected:
    // The arena is declared below, but members are built before the constructor's body runs, so it
    // exists here.
    WeakTablesTest() { arena.set_finalizer(settle); }
    void collect() { ArenaPacing<Root, decltype(settle)>(arena, settle).collect_all(); }
    pennon_gc::Arena<Root> arena{[](pennon_gc::Mutation&) { return Root{}; }};
};

TEST_F(WeakTablesTest, ALibraryThatRefersToItsMovieDiesWithIt) {
    pennon::testing::LogLines log("pennon_core::gc", pennon::testing::LogLines::AllLevels);
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        auto kept = mc.alloc<Movie>();
        root.held.push_back(kept.erase());
        root.tables.movies.insert(mc, kept, Library{kept, mc.alloc<Character>(), {}});
        auto gone = mc.alloc<Movie>();
        // The library holds its own movie strongly. A table that traced its values unconditionally
        // would keep both alive for good; here the value is reached only through a live key, so
        // both go.
        root.tables.movies.insert(mc, gone, Library{gone, mc.alloc<Character>(), {{1, 1}, {2, 1}, {3, 1}}});
    });
    collect();
    arena.mutate([](pennon_gc::Mutation&, Root& root) {
        EXPECT_EQ(root.tables.movies.size(), 1u);
        EXPECT_EQ(root.tables.sounds_to_release.size(), 3u);  // the dead movie's three sound characters
    });
    EXPECT_EQ(arena.live_objects(), 2u);  // the kept movie and its library's character
    // The pass that removes the movie writes the line and returns false. The pass after it finds
    // nothing dead and returns before the line, so there is just one.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Released the libraries of 1 movies, 1 remain"}));
}

TEST_F(WeakTablesTest, SymbolsLiveWithTheirClass) {
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        auto kept = mc.alloc<Class>();
        root.held.push_back(kept.erase());
        root.tables.class_symbols.insert(mc, kept, Symbol{mc.alloc<Character>()});
        root.tables.class_symbols.insert(mc, mc.alloc<Class>(), Symbol{mc.alloc<Character>()});
    });
    collect();
    arena.mutate([](pennon_gc::Mutation&, Root& root) { EXPECT_EQ(root.tables.class_symbols.size(), 1u); });
    // The two survivors are the kept class and the character of its symbol; the other pair is
    // gone.
    EXPECT_EQ(arena.live_objects(), 2u);
}

TEST_F(WeakTablesTest, DictionariesLoseDeadObjectKeysOnly) {
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        auto dict = mc.alloc<Dict>();
        root.held.push_back(dict.erase());
        auto kept = mc.alloc<Character>();
        root.held.push_back(kept.erase());
        auto& d = dict.write(mc);
        d.entries.push_back({std::string("name"), 1});
        d.entries.push_back({kept.downgrade(), 2});
        // The character is held only by this weak key, so it is garbage as soon as the callback
        // ends.
        d.entries.push_back({mc.alloc<Character>().downgrade(), 3});
        root.tables.weak_dictionaries.push_back(dict.downgrade());
        root.tables.weak_dictionaries.push_back(mc.alloc<Dict>().downgrade());  // a dictionary nobody keeps
    });
    collect();
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        // The cast does not check the type, so this relies on the dictionary having been put into
        // held first.
        auto dict = root.held[0].downcast_unchecked<Dict>();
        // The string key and the live character stay, in their old order. The unkept dictionary
        // leaves the list as a whole.
        ASSERT_EQ(dict->entries.size(), 2u);
        EXPECT_EQ(dict->entries[0].second, 1);
        EXPECT_EQ(dict->entries[1].second, 2);
        EXPECT_EQ(root.tables.weak_dictionaries.size(), 1u);
    });
}

// No movie dies here, but the dead sound owner alone takes settle() past its early return.
// remove_dead() then finds no movie, which gives the count of 0 in the line, and the owner's
// handle moves to the release list.
TEST_F(WeakTablesTest, ADeadSoundOwnerAloneStillWritesTheLine) {
    pennon::testing::LogLines log("pennon_core::gc", pennon::testing::LogLines::AllLevels);
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        auto m = mc.alloc<Movie>();
        root.held.push_back(m.erase());
        root.tables.movies.insert(mc, m, Library{});
        root.tables.sound_owners.push_back(SoundOwner::of(mc.alloc<Character>().erase(), SoundHandle{7, 1}));
    });
    collect();
    arena.mutate([](pennon_gc::Mutation&, Root& root) {
        EXPECT_TRUE(root.tables.sound_owners.empty());
        EXPECT_EQ(root.tables.sounds_to_release, (std::vector<SoundHandle>{{7, 1}}));
    });
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Released the libraries of 0 movies, 1 remain"}));
}

}  // namespace
}  // namespace pennon_core::weak_tables_test
