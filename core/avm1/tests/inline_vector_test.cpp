// The vector with its first elements inside it, against std::vector through
// the same steps, with a type that counts its live copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/avm1/inline_vector.hpp"
#include "gc/arena.hpp"

namespace inline_vector_test {

using pennon_core::avm1::InlineVector;

namespace {

int live = 0;

struct Counted {
    std::string text;  // owns storage, so a lost destructor leaks under the sanitizer
    Counted() : text("default text beyond the small buffer") { ++live; }
    explicit Counted(int v) : text("value " + std::to_string(v) + " beyond the small string buffer") { ++live; }
    Counted(const Counted& o) : text(o.text) { ++live; }
    Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++live; }
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) noexcept = default;
    ~Counted() { --live; }
};

using Small = InlineVector<Counted, 3>;

std::vector<std::string> texts(const Small& v) {
    std::vector<std::string> out;
    for (const Counted& c : v) out.push_back(c.text);
    return out;
}
std::vector<std::string> texts(const std::vector<Counted>& v) {
    std::vector<std::string> out;
    for (const Counted& c : v) out.push_back(c.text);
    return out;
}

TEST(InlineVector, StepsAgreeWithStdVector) {
    struct Case {
        const char* what;
        std::function<void(Small&, std::vector<Counted>&)> steps;
        bool stays_inline;
    };
    const auto push = [](Small& s, std::vector<Counted>& v, int from, int to) {
        for (int i = from; i < to; ++i) {
            s.push_back(Counted(i));
            v.push_back(Counted(i));
        }
    };
    const std::vector<Case> cases = {
        {"within the room", [&](Small& s, std::vector<Counted>& v) { push(s, v, 0, 3); }, true},
        {"past the room", [&](Small& s, std::vector<Counted>& v) { push(s, v, 0, 9); }, false},
        {"pops back into the room's size",
         [&](Small& s, std::vector<Counted>& v) {
             push(s, v, 0, 5);
             for (int i = 0; i < 4; ++i) {
                 s.pop_back();
                 v.pop_back();
             }
             push(s, v, 10, 12);
         },
         false},
        {"resized down and up",
         [&](Small& s, std::vector<Counted>& v) {
             push(s, v, 0, 3);
             s.resize(1);
             v.resize(1);
             s.resize(2);
             v.resize(2);
         },
         true},
        {"resized past the room",
         [&](Small& s, std::vector<Counted>& v) {
             s.resize(7);
             v.resize(7);
         },
         false},
        {"reserved then filled",
         [&](Small& s, std::vector<Counted>& v) {
             s.reserve(6);
             v.reserve(6);
             push(s, v, 0, 6);
         },
         false},
        {"cleared and filled again",
         [&](Small& s, std::vector<Counted>& v) {
             push(s, v, 0, 2);
             s.clear();
             v.clear();
             push(s, v, 5, 7);
         },
         true},
    };
    for (const Case& c : cases) {
        {
            Small s;
            std::vector<Counted> v;
            c.steps(s, v);
            EXPECT_EQ(texts(s), texts(v)) << c.what;
            EXPECT_EQ(s.size(), v.size()) << c.what;
            EXPECT_GE(s.capacity(), s.size()) << c.what;
            EXPECT_EQ(s.is_inline(), c.stays_inline) << c.what;
            EXPECT_EQ(live, static_cast<int>(s.size() + v.size())) << c.what;

            Small copy(s);
            EXPECT_EQ(texts(copy), texts(v)) << c.what;
            Small moved(std::move(copy));
            EXPECT_EQ(texts(moved), texts(v)) << c.what;
            EXPECT_TRUE(copy.empty()) << c.what;
            Small assigned;
            assigned.push_back(Counted(99));
            assigned = std::move(moved);
            EXPECT_EQ(texts(assigned), texts(v)) << c.what;
            assigned = s;
            EXPECT_EQ(texts(assigned), texts(v)) << c.what;
        }
        EXPECT_EQ(live, 0) << c.what;
    }
}

TEST(InlineVector, ElementsStayInPlaceWithinTheRoomAndMoveOnceBeyond) {
    Small s;
    s.push_back(Counted(1));
    const Counted* first = s.data();
    s.push_back(Counted(2));
    s.push_back(Counted(3));
    EXPECT_EQ(s.data(), first);
    s.push_back(Counted(4));
    EXPECT_NE(s.data(), first);
    const Counted* heap = s.data();
    const size_t cap = s.capacity();
    while (s.size() < cap) s.push_back(Counted(5));
    EXPECT_EQ(s.data(), heap);
}

// Elements that move as their bytes: the heap block grows by reallocation,
// from a small block to ones the allocator maps apart, through the same
// steps as std::vector.
struct Bytes {
    using moves_as_bytes = void;
    uint64_t a = 0;
    uint32_t b = 0;
    bool operator==(const Bytes&) const = default;
};

TEST(InlineVector, ElementsMovedAsBytesAgreeWithStdVector) {
    InlineVector<Bytes, 3> s;
    std::vector<Bytes> v;
    const auto push = [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            s.push_back(Bytes{uint64_t{i} * 0x9e3779b97f4a7c15ull, i});
            v.push_back(Bytes{uint64_t{i} * 0x9e3779b97f4a7c15ull, i});
        }
    };
    push(0, 3);
    EXPECT_TRUE(s.is_inline());
    push(3, 50000);
    s.resize(20000);
    v.resize(20000);
    s.reserve(300000);
    v.reserve(300000);
    push(50000, 400000);
    s.resize(400010);
    v.resize(400010);
    ASSERT_EQ(s.size(), v.size());
    EXPECT_TRUE(std::equal(s.begin(), s.end(), v.begin()));
    InlineVector<Bytes, 3> moved(std::move(s));
    EXPECT_TRUE(std::equal(moved.begin(), moved.end(), v.begin(), v.end()));
}

struct NoRoot {
    void trace(pennon_gc::Tracer&) const {}
};

// Grown inside an arena's mutate, a small block comes from the arena's size
// classes and goes back to them (the next vector of that size takes the same
// block), wherever it is freed; grown outside, or past the classes, from the
// process allocator. The elements agree with std::vector's through every
// move between the two.
TEST(InlineVector, BlocksGrownInAnArenaComeFromItsClasses) {
    if (pennon_gc::ArenaCore::kSmallMax == 0) GTEST_SKIP() << "every block comes from malloc in this build";
    pennon_gc::Arena<NoRoot> arena([](pennon_gc::Mutation&) { return NoRoot{}; });
    struct Case {
        const char* what;
        uint32_t count;  // elements pushed
        bool in_arena;   // grown inside mutate
        bool reused;     // the next vector of that size takes the same block
    };
    for (const Case c : {Case{"a few inside mutate", 8, true, true}, Case{"a few outside", 8, false, false},
                         Case{"past the classes inside mutate", 200, true, false}}) {
        SCOPED_TRACE(c.what);
        const auto fill = [&](InlineVector<Bytes, 3>& s, std::vector<Bytes>& v) {
            for (uint32_t i = 0; i < c.count; ++i) {
                s.push_back(Bytes{uint64_t{i} * 7, i});
                v.push_back(Bytes{uint64_t{i} * 7, i});
            }
        };
        const auto grown = [&] {
            auto s = std::make_unique<InlineVector<Bytes, 3>>();
            std::vector<Bytes> v;
            if (c.in_arena) arena.mutate([&](pennon_gc::Mutation&, NoRoot&) { fill(*s, v); });
            else fill(*s, v);
            EXPECT_TRUE(std::equal(s->begin(), s->end(), v.begin(), v.end()));
            return s;
        };
        auto first = grown();
        const void* block = first->data();
        first.reset();  // freed outside mutate: back to where it came from
        auto second = grown();
        if (c.reused) {
            EXPECT_EQ(second->data(), block);
        }
        // Moved on past the classes and back into a small block of its own.
        for (uint32_t i = c.count; i < 300; ++i) second->push_back(Bytes{i, i});
        arena.mutate([&](pennon_gc::Mutation&, NoRoot&) {
            InlineVector<Bytes, 3> copy(*second);
            EXPECT_TRUE(std::equal(copy.begin(), copy.end(), second->begin(), second->end()));
            copy.resize(6);
            InlineVector<Bytes, 3> small(copy);
            EXPECT_EQ(small.size(), 6u);
            EXPECT_EQ(small[5], (Bytes{5 * 7, 5}));
        });
    }
    EXPECT_EQ(arena.live_objects(), 0u);
}

}  // namespace

}  // namespace inline_vector_test
