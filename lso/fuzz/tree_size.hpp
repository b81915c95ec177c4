#pragma once
// Fuzz helper: whether a value tree, expanded, stays below a node count. Shared
// values (an AMF3 strict array referenced many times) are counted once per use,
// as the writers and comparisons walk them; a read DAG can expand exponentially.
#include <cstddef>

#include "lso/value.hpp"

namespace lso_fuzz {

inline bool count(const lso_codec::Shared& v, std::size_t& left);

inline bool count_elements(const std::vector<lso_codec::Element>& es, std::size_t& left) {
    for (const auto& e : es)
        if (!count(e.value, left)) return false;
    return true;
}

inline bool count(const lso_codec::Shared& v, std::size_t& left) {
    using namespace lso_codec;
    if (!v || left == 0) return left != 0;
    --left;
    if (auto* o = v->get<val::Object>()) return count_elements(o->elements, left);
    if (auto* a = v->get<val::ECMAArray>()) {
        for (const auto& d : a->dense)
            if (!count(d, left)) return false;
        return count_elements(a->associative, left);
    }
    if (auto* s = v->get<val::StrictArray>()) {
        for (const auto& d : s->values)
            if (!count(d, left)) return false;
        return true;
    }
    if (auto* w = v->get<val::AMF3>()) return count(w->value, left);
    if (auto* vo = v->get<val::VectorObject>()) {
        for (const auto& d : vo->values)
            if (!count(d, left)) return false;
        return true;
    }
    if (auto* d = v->get<val::Dictionary>()) {
        for (const auto& [k, x] : d->entries)
            if (!count(k, left) || !count(x, left)) return false;
        return true;
    }
    if (auto* c = v->get<val::Custom>()) return count_elements(c->custom_elements, left) && count_elements(c->standard_elements, left);
    return true;
}

inline bool small_tree(const lso_codec::Shared& v, std::size_t limit = 200000) {
    std::size_t left = limit;
    return count(v, left);
}

}  // namespace lso_fuzz
