// Array storage against a model that keeps only the present positions, the
// length and the form: random operation sequences over both forms, with the
// form changes at the points the density rule is consulted.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/avm2/array.hpp"

namespace array_storage_model_test {

using namespace pennon_core::avm2;

namespace {

// Keeps the present positions in a sorted map, so a hole is simply a missing key below length. The
// form does not affect where elements lie; it is tracked so the test can check when the real
// storage changes it.
struct Model {
    bool sparse = false;
    std::map<uint64_t, int> at;
    uint64_t length = 0;

    // Tells whether length l with n values present is too empty for the dense form. Up to 32 it
    // never is; above that the bound is l / 4 rounded down, so length 33 needs 8 values and length
    // 40 needs 10. Past 268,435,456 the count no longer matters.
    static bool thin(uint64_t l, uint64_t n) { return l > 268'435'456 || (l > 32 && n < l / 4); }
    // Works one way only: a sparse array that fills up stays sparse.
    void rule() {
        if (!sparse && thin(length, at.size())) sparse = true;
    }
    void back_to_dense_when_empty() {
        if (sparse && at.empty() && length == 0) sparse = false;
    }
    // Keys at or above `from` move by delta.
    void move_keys(uint64_t from, int64_t delta) {
        std::map<uint64_t, int> next;
        for (auto [k, v] : at) next[k >= from ? k + delta : k] = v;
        at = std::move(next);
    }
    std::optional<int> take(uint64_t k) {
        auto it = at.find(k);
        if (it == at.end()) return std::nullopt;
        const int v = it->second;
        at.erase(it);
        return v;
    }

    void set(uint64_t i, int v) {
        // The rule sees the count before the new value goes in: with 7 values, setting index 32
        // asks about length 33, and 7 is below 8, so the form turns sparse although 8 values are
        // then present.
        if (!sparse && i >= length && thin(i + 1, at.size())) sparse = true;
        at[i] = v;
        length = std::max(length, i + 1);
    }
    // The length stays. In the dense form the rule is asked only if a value was there, so deleting
    // a hole does not change the form.
    void del(uint64_t i) {
        if (sparse) {
            at.erase(i);
            back_to_dense_when_empty();
        } else if (at.erase(i)) {
            rule();
        }
    }
    // Values at n and beyond are dropped. A sparse array becomes dense only at length 0; a dense
    // one is judged by the values that remain.
    void set_length(uint64_t n) {
        if (sparse) {
            at.erase(at.lower_bound(n), at.end());
            length = n;
            if (n == 0) sparse = false;
            return;
        }
        at.erase(at.lower_bound(n), at.end());
        if (thin(n, at.size())) sparse = true;
        length = n;
    }
    // Does not ask the rule: after 32 holes, a push gives length 33 with a single value and the
    // form is still dense.
    void push(int v) { at[length++] = v; }
    void push_hole() {
        ++length;
        rule();
    }
    // Takes the value with the highest key, yet shortens the length by one wherever that key was.
    // Popping keys 0 and 1 at length 4 takes key 1 and leaves key 0 at length 3.
    std::optional<int> pop() {
        if (!at.empty()) {
            const auto v = take(at.rbegin()->first);
            --length;
            rule();
            return v;
        }
        // Popping the only value of a sparse array of length 1 leaves it sparse at length 0; only
        // a pop that finds no value can turn it dense here.
        if (length > 0) --length;
        if (sparse && length == 0) sparse = false;
        return std::nullopt;
    }
    std::optional<int> shift() {
        // A sparse array of length 0 goes on to the last step, which turns it dense.
        if (!sparse && length == 0) return std::nullopt;
        const auto v = take(0);
        move_keys(1, -1);
        if (length > 0) --length;
        rule();
        back_to_dense_when_empty();
        return v;
    }
    void unshift(int v) {
        move_keys(0, 1);
        at[0] = v;
        ++length;
    }
    // Needs i below length, as the decrement would wrap at length 0. Removing a hole returns
    // nothing but still closes up the positions after it.
    std::optional<int> remove(uint64_t i) {
        const auto v = take(i);
        move_keys(i + 1, -1);
        --length;
        rule();
        back_to_dense_when_empty();
        return v;
    }
    // Needs start at or below length, since the subtraction is unsigned. With keys 0 to 4, start
    // 1, count 2 and one item, r is 2: keys 1 and 2 go to out as 0 and 1, keys 3 and 4 become 2
    // and 3, the item takes 1, and the length is 4. The rule is not asked, so both arrays keep the
    // source's form.
    Model splice(uint64_t start, uint64_t count, const std::vector<int>& items) {
        const uint64_t r = std::min(count, length - start);
        Model out;
        out.sparse = sparse;
        out.length = r;
        std::map<uint64_t, int> next;
        for (auto [k, v] : at) {
            if (k < start) next[k] = v;
            else if (k < start + r) out.at[k - start] = v;
            else next[k - r + items.size()] = v;
        }
        for (size_t j = 0; j < items.size(); ++j) next[start + j] = items[j];
        at = std::move(next);
        length = length + items.size() - r;
        return out;
    }
};

// Writes the same layout as the model's version, so the two texts in a failure compare directly.
std::string describe(const ArrayStorage& s) {
    std::string out = (s.is_sparse() ? "sparse " : "dense ") + std::to_string(s.length()) + " {";
    int shown = 0;
    for (auto k = s.next_present(0); k && shown < 80; k = s.next_present(*k + 1), ++shown)
        out += std::to_string(*k) + ":" + s.get(*k)->debug() + " ";
    return out + "}";
}

std::string describe(const Model& m) {
    std::string out = (m.sparse ? "sparse " : "dense ") + std::to_string(m.length) + " {";
    int shown = 0;
    for (auto [k, v] : m.at) {
        if (shown++ == 80) break;
        out += std::to_string(k) + ":" + Value::integer(v).debug() + " ";
    }
    return out + "}";
}

// The same form, length, count and elements (compared without text).
bool same(const ArrayStorage& s, const Model& m) {
    if (s.is_sparse() != m.sparse || s.length() != m.length || s.occupied_count() != m.at.size()) return false;
    // Steps through the storage alongside the sorted map, so a missing, extra or shifted element
    // breaks the match.
    auto k = s.next_present(0);
    for (auto [i, v] : m.at) {
        if (!k || *k != i || s.get(i)->as_integer() != v) return false;
        k = s.next_present(i + 1);
    }
    return !k;
}

std::optional<int> as_int(const std::optional<Value>& v) {
    if (!v) return std::nullopt;
    return v->as_integer();
}

// Applies each random operation to both the storage and the model and compares them at once, so a
// failure points at the step that caused it.
TEST(ArrayStorageModel, RandomSequencesMatchTheModel) {
    std::mt19937_64 rng(0x5eed'a11a'7);
    // Gives 0 to n - 1; an n of 0 is answered apart because n - 1 would wrap.
    auto pick = [&](uint64_t n) { return n == 0 ? 0 : std::uniform_int_distribution<uint64_t>(0, n - 1)(rng); };
    // Mostly near the length, sometimes across the rule's bounds.
    auto index = [&](uint64_t length) -> uint64_t {
        // The last two ranges are 268,435,450 to 268,435,461, on both sides of the size bound, and
        // 4,294,967,284 to 4,294,967,294, where setting the top index gives length 4,294,967,295.
        const uint64_t r = pick(100);
        if (r < 70) return pick(length + 6);
        if (r < 90) return pick(70);
        if (r < 96) return 268'435'450 + pick(12);
        return 4'294'967'284u + pick(11);
    };
    // Values are not reused, so an element in the wrong place cannot pass for the right one.
    int next_value = 0;
    uint64_t ops = 0, sparse_seen = 0, back_to_dense = 0;
    for (int seq = 0; seq < 100'000; ++seq) {
        ArrayStorage s;
        Model m;
        std::string log;
        const int steps = 5 + static_cast<int>(pick(40));
        // Half the sequences start from a compact run of values.
        if (seq % 2) {
            // Up to 47 values, so some sequences start dense beyond length 32, where the density
            // rule begins to apply.
            const uint64_t n = pick(48);
            for (uint64_t i = 0; i < n; ++i) {
                ASSERT_TRUE(s.push(Value::integer(next_value)));
                m.push(next_value++);
            }
        }
        for (int step = 0; step < steps; ++step, ++ops) {
            const bool was_sparse = s.is_sparse();
            const uint64_t length = m.length;
            std::optional<int> got, want;
            switch (pick(12)) {
                case 0:
                case 1: {
                    const uint64_t i = index(length);
                    log += "set " + std::to_string(i) + "; ";
                    ASSERT_TRUE(s.set(i, Value::integer(next_value)));
                    m.set(i, next_value++);
                    break;
                }
                case 2: {
                    const uint64_t i = index(length);
                    log += "delete " + std::to_string(i) + "; ";
                    s.delete_index(i);
                    m.del(i);
                    break;
                }
                case 3: {
                    const uint64_t n = pick(4) == 0 ? index(length) : pick(length + 3);
                    log += "set_length " + std::to_string(n) + "; ";
                    ASSERT_TRUE(s.set_length(n));
                    m.set_length(n);
                    break;
                }
                case 4:
                    log += "push; ";
                    ASSERT_TRUE(s.push(Value::integer(next_value)));
                    m.push(next_value++);
                    break;
                case 5:
                    log += "push_hole; ";
                    ASSERT_TRUE(s.push_hole());
                    m.push_hole();
                    break;
                case 6:
                    log += "pop; ";
                    got = as_int(s.pop());
                    want = m.pop();
                    break;
                case 7:
                    log += "shift; ";
                    got = as_int(s.shift());
                    want = m.shift();
                    break;
                case 8:
                    log += "unshift; ";
                    ASSERT_TRUE(s.unshift(Value::integer(next_value)));
                    m.unshift(next_value++);
                    break;
                case 9: {
                    if (length == 0) break;
                    const uint64_t i = pick(length);
                    log += "remove " + std::to_string(i) + "; ";
                    got = as_int(s.remove(i));
                    want = m.remove(i);
                    break;
                }
                case 10: {
                    // One call for k holes must end just as k single calls do.
                    const uint64_t k = pick(3) == 0 ? pick(300) : pick(8);
                    log += "push_holes " + std::to_string(k) + "; ";
                    ASSERT_TRUE(s.push_holes(k));
                    for (uint64_t j = 0; j < k; ++j) m.push_hole();
                    break;
                }
                default: {
                    const uint64_t start = pick(4) == 0 ? length : pick(length + 1);
                    // Some counts run past the end, so the cut to the remaining length is tested
                    // too.
                    const uint64_t count = pick(4) == 0 ? 0xFFFF'FFFFu : pick(length - start + 3);
                    std::vector<int> items(pick(4));
                    std::vector<Value> values;
                    for (int& v : items) {
                        v = next_value++;
                        values.push_back(Value::integer(v));
                    }
                    log += "splice " + std::to_string(start) + " " + std::to_string(count) + " +" +
                           std::to_string(items.size()) + "; ";
                    auto out = s.splice(start, count, values);
                    ASSERT_TRUE(out);
                    const Model taken = m.splice(start, count, items);
                    ASSERT_TRUE(same(*out, taken)) << log << "\n" << describe(*out) << "\n" << describe(taken);
                    break;
                }
            }
            ASSERT_EQ(got, want) << log;
            ASSERT_TRUE(same(s, m)) << log << "\n" << describe(s) << "\n" << describe(m);
            sparse_seen += s.is_sparse();
            back_to_dense += was_sparse && !s.is_sparse();
        }
        // Every position reads as the model has it, holes included.
        for (uint64_t i = 0; i < std::min<uint64_t>(m.length, 100) + 2; ++i) {
            const auto it = m.at.find(i);
            ASSERT_EQ(as_int(s.get(i)), it == m.at.end() ? std::nullopt : std::optional<int>(it->second)) << log;
        }
        const ArrayStorage copy = s;
        ASSERT_TRUE(same(copy, m));
    }
    // Both forms and the way back were exercised.
    EXPECT_GT(sparse_seen, ops / 10);
    // Guards the test itself: if sparse arrays or returns to dense became rare, the comparisons
    // would still pass but prove little.
    EXPECT_GT(back_to_dense, 1000u);
}

// The documented cases, each a fixture the random walk may only rarely meet.
TEST(ArrayStorageModel, DocumentedCases) {
    const Value a = Value::integer(1), b = Value::integer(2), c = Value::integer(3);
    {
        // Index 31 gives length 32, the last that the rule leaves alone; index 32 gives 33, which
        // needs 8 values and has none.
        ArrayStorage s;
        ASSERT_TRUE(s.set(31, a));
        EXPECT_EQ(describe(s), "dense 32 {31:Integer(1) }");
        ArrayStorage t;
        ASSERT_TRUE(t.set(32, a));
        EXPECT_EQ(describe(t), "sparse 33 {32:Integer(1) }");
    }
    {
        ArrayStorage s, t;
        ASSERT_TRUE(s.set_length(32));
        ASSERT_TRUE(t.set_length(33));
        EXPECT_EQ(describe(s), "dense 32 {}");
        EXPECT_EQ(describe(t), "sparse 33 {}");
        ArrayStorage h;
        for (int i = 0; i < 32; ++i) ASSERT_TRUE(h.push_hole());
        EXPECT_FALSE(h.is_sparse());
        ASSERT_TRUE(h.push_hole());
        EXPECT_TRUE(h.is_sparse());
    }
    {
        // 40 slots, 10 values: a delete leaves 9, below a quarter.
        ArrayStorage s;
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(s.push(a));
        ASSERT_TRUE(s.set_length(40));
        EXPECT_FALSE(s.is_sparse());
        s.delete_index(3);
        EXPECT_EQ(describe(s).substr(0, 10), "sparse 40 ");
    }
    {
        // pop takes the last present element, not the last position.
        ArrayStorage s = ArrayStorage::from_values(std::vector<Value>{a, b});
        ASSERT_TRUE(s.push_hole());
        ASSERT_TRUE(s.push_hole());
        EXPECT_EQ(as_int(s.pop()), 2);
        EXPECT_EQ(describe(s), "dense 3 {0:Integer(1) }");
    }
    {
        ArrayStorage s;
        // One value at length 40 is below the 10 needed, so the array turns sparse, and shortening
        // it to 10 does not turn it back.
        ASSERT_TRUE(s.set(5, a));
        ASSERT_TRUE(s.set_length(40));
        ASSERT_TRUE(s.set_length(10));
        ASSERT_TRUE(s.is_sparse());
        EXPECT_EQ(as_int(s.pop()), 1);
        EXPECT_EQ(describe(s), "sparse 9 {}");
        EXPECT_EQ(s.pop(), std::nullopt);
        EXPECT_EQ(describe(s), "sparse 8 {}");
    }
    {
        ArrayStorage s;
        // The shift moves the value at 7 to 6 and the unshift moves it back; only length 0
        // restores the dense form.
        ASSERT_TRUE(s.set(0, a));
        ASSERT_TRUE(s.set(7, b));
        ASSERT_TRUE(s.set_length(40));
        ASSERT_TRUE(s.set_length(8));
        ASSERT_TRUE(s.is_sparse());
        EXPECT_EQ(as_int(s.shift()), 1);
        EXPECT_EQ(describe(s), "sparse 7 {6:Integer(2) }");
        ASSERT_TRUE(s.unshift(c));
        EXPECT_EQ(describe(s), "sparse 8 {0:Integer(3) 7:Integer(2) }");
        ASSERT_TRUE(s.set_length(0));
        EXPECT_EQ(describe(s), "dense 0 {}");
        ASSERT_TRUE(s.push(a));
        EXPECT_EQ(describe(s), "dense 1 {0:Integer(1) }");
    }
    {
        ArrayStorage s;
        // Shifting a hole off returns nothing but still moves the value from 1 to 0.
        ASSERT_TRUE(s.push_hole());
        ASSERT_TRUE(s.push(a));
        EXPECT_EQ(s.shift(), std::nullopt);
        EXPECT_EQ(describe(s), "dense 1 {0:Integer(1) }");
        auto out = s.splice(0, 0, {});
        ASSERT_TRUE(out);
        EXPECT_EQ(describe(*out), "dense 0 {}");
        EXPECT_EQ(describe(s), "dense 1 {0:Integer(1) }");
    }
}

}  // namespace

}  // namespace array_storage_model_test
