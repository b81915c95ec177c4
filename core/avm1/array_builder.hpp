#pragma once
// Makes AVM1 arrays: the Array prototype and constructor of the environment
// that serves the activation, the elements in order, "length", the payload.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

struct Property;
template <class V>
class PropertyMap;

class ArrayBuilder {
public:
    // Looks the global "Array" and its "prototype" up (raw own reads).
    static ArrayBuilder make(Activation& activation);

    // A new array whose elements are pushed in order and closed by finish():
    // the entries with() makes of the same values.
    class Fill {
    public:
        void push(Activation& activation, const Value& value);
        // The first n elements, next(i) giving each in order (split's
        // pieces as it finds them): written at once, in place.
        template <class F>
        void push_each(Activation& activation, uint32_t n, F&& next) {
            push_each_impl(
                activation, n, [](void* f, uint32_t i) -> Value { return (*static_cast<F*>(f))(i); },
                static_cast<void*>(&next));
        }
        // The n pieces of `text` that end at ends[0..n), each after the unit
        // that ends the one before it (split's by one unit): written at once.
        void push_parts(Activation& activation, AvmString text, const uint32_t* ends, uint32_t n);
        Object finish(Activation& activation);
        uint32_t len() const noexcept { return n_; }

    private:
        friend class ArrayBuilder;
        void push_value(const Value& value);
        void push_each_impl(Activation& activation, uint32_t n, Value (*next)(void*, uint32_t), void* state);
        Object array_;
        PropertyMap<Property>* props_ = nullptr;
        uint32_t n_ = 0;
        bool has_proto_ = false;
    };
    // Room for `room` elements made at once; more grow the map.
    Fill start(Activation& activation, size_t room) const;

    Object with(Activation& activation, std::span<const Value> values) const;
    Object empty(Activation& activation) const { return with(activation, {}); }
    // The elements, "length" and the payload on an existing object.
    static void init_with(Activation& activation, Object obj, std::span<const Value> values);

private:
    std::optional<Value> proto_;
    std::optional<Object> constructor_;
};

}  // namespace pennon_core::avm1
