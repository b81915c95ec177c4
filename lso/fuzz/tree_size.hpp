#pragma once
// Fuzz helpers over a read value tree. Shared values (an AMF3 strict array
// referenced many times) are visited once per use, as the writers walk them: a
// read DAG can expand exponentially, and the writers write each use out in full
// with new ids, so such trees do not re-encode to the same bytes.
#include <cstddef>
#include <unordered_set>

#include "lso/value.hpp"

namespace lso_fuzz {

struct Walk {
    std::size_t left = 200000;
    std::unordered_set<const lso_codec::Value*> seen;
    bool shared = false;

    bool elements(const std::vector<lso_codec::Element>& es) {
        for (const auto& e : es)
            if (!visit(e.value)) return false;
        return true;
    }
    bool list(const std::vector<lso_codec::Shared>& vs) {
        for (const auto& v : vs)
            if (!visit(v)) return false;
        return true;
    }
    // False when the expanded tree is too large.
    bool visit(const lso_codec::Shared& v) {
        using namespace lso_codec;
        if (!v) return true;
        if (left == 0) return false;
        --left;
        if (!seen.insert(v.get()).second) shared = true;
        if (auto* o = v->get<val::Object>()) return elements(o->elements);
        if (auto* a = v->get<val::ECMAArray>()) return list(a->dense) && elements(a->associative);
        if (auto* s = v->get<val::StrictArray>()) return list(s->values);
        if (auto* w = v->get<val::AMF3>()) return visit(w->value);
        if (auto* vo = v->get<val::VectorObject>()) return list(vo->values);
        if (auto* d = v->get<val::Dictionary>()) {
            for (const auto& [k, x] : d->entries)
                if (!visit(k) || !visit(x)) return false;
            return true;
        }
        if (auto* c = v->get<val::Custom>()) return elements(c->custom_elements) && elements(c->standard_elements);
        return true;
    }
};

}  // namespace lso_fuzz
