#pragma once
// The one quicksort behind every Array and Vector sort. Its exact order of
// comparisons and swaps is observable by scripts (a comparator may count its
// calls, answer inconsistently or call distinct entries equal), so it is kept
// step for step: do not replace it with a library sort.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "core/avm2/error.hpp"

namespace pennon_core::avm2::globals {

// cmp(x, y) answers -1 (less), 0 (equal) or 1 (greater), or an error that
// ends the sort at once, leaving the slice partly sorted.
template <class T, class Cmp>
Result<void> qsort(std::span<T> s, Cmp& cmp) {
    using std::swap;
    while (true) {
        const std::size_t n = s.size();
        if (n < 2) return {};
        if (n == 2) {
            auto c = PENNON_TRY(cmp(s[0], s[1]));
            if (c > 0) swap(s[0], s[1]);
            return {};
        }
        if (n == 3) {
            auto c = cmp(s[0], s[1]);
            PENNON_TRY_VOID(c);
            if (*c > 0) swap(s[0], s[1]);
            c = cmp(s[1], s[2]);
            PENNON_TRY_VOID(c);
            if (*c <= 0) return {};
            swap(s[1], s[2]);
            c = cmp(s[0], s[1]);
            PENNON_TRY_VOID(c);
            if (*c > 0) swap(s[0], s[1]);
            return {};
        }
        // The middle entry is the pivot; it stays at the front until the
        // scans are over.
        swap(s[0], s[n / 2]);
        std::size_t i = 0, j = n, d = 0, k = 0;
        while (true) {
            while (i + 1 < n) {
                auto c = PENNON_TRY(cmp(s[i + 1], s[0]));
                if (c > 0) break;
                ++i;
            }
            d = i + 1;
            k = 0;
            for (std::size_t r = j - 1; r >= 1; --r) {
                auto c = PENNON_TRY(cmp(s[r], s[0]));
                if (c < 0) {
                    k = r;
                    break;
                }
            }
            if (k == 0 || k <= i) break;
            swap(s[d], s[k]);
            j = k;
            i = d;
        }
        swap(s[0], s[k]);
        // Entries between k and d compared equal to the pivot and stay.
        const std::span<T> left = s.subspan(0, k), right = s.subspan(d);
        if (k < right.size()) {
            if (auto r = qsort(left, cmp); !r) return r;
            s = right;
        } else {
            if (auto r = qsort(right, cmp); !r) return r;
            s = left;
        }
    }
}

}  // namespace pennon_core::avm2::globals
