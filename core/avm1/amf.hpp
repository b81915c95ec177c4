#pragma once
// AVM1 values to the AMF0 value tree and back. Every write is guarded: its
// nesting against the native stack, its weight against the memory
// admission, and its values against AMF0's 65,535. Refusals are logged once
// through the AMF guard; the caller decides what the script sees.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/avm1/error.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "lso/amf0/read.hpp"
#include "lso/amf0/write.hpp"
#include "lso/value.hpp"

namespace pennon_core::avm1::amf {

// What a write is for: only the array rules differ.
enum class Purpose : uint8_t { SharedObject = 0, LocalConnection = 1, NetConnection = 2 };

enum class Refusal : uint8_t { None, TooDeep, NoMemory, TooManyValues };

// The reason text of a refusal, as the log and flush report it.
std::string_view refusal_reason(Refusal r);

// The state of one write.
struct AmfWrite {
    std::optional<Error> pending_error;
    uint32_t depth = 0;
    uint32_t max_depth = 128;
    uint64_t weight = 0;
    uint64_t next_check = 0;
    uint32_t value_count = 0;
    Refusal refusal = Refusal::None;

    // The depth budget from the native stack left on this thread.
    static AmfWrite with_stack_budget();
    bool stopped() const noexcept { return pending_error.has_value() || refusal != Refusal::None; }
    void refuse(Refusal r) noexcept {
        if (refusal == Refusal::None) refusal = r;
    }
    // One more nesting level (the caller leaves it).
    bool enter();
    void leave() noexcept { --depth; }
    // Room for n more values, asked before a strict array is written.
    bool admits_more(uint64_t n);
    // One more value of `extra` bytes beyond the fixed cost; false (and the
    // refusal set) when the value must not be written.
    bool add_weight(uint64_t extra);
};

// Nothing: refused (already logged); else the value, or the script error of
// an XML node's serialisation.
Result<std::optional<lso_codec::Shared>> serialize_with_context(Activation& activation, Value value, Purpose purpose);

// An object's enumerable properties as named elements of the writer.
void recursive_serialize(Activation& activation, Object object, lso_codec::amf0::ObjWriter& writer, Purpose purpose,
                         AmfWrite& state);

// Per read: the objects made for the AMF objects a reference can name. An
// AMF0 reference names an entry of the decoder's table; an AMF3 reference is
// the node read before (arrays, dates, XML) or an object's id. Each names the
// object already made, so identity holds and shared nodes are made once.
struct ReadReferences {
    // The decoder's reference table, when the value came from one.
    const std::vector<lso_codec::Shared>* table = nullptr;
    std::unordered_map<const lso_codec::Value*, Object> by_node;
    std::unordered_map<std::int64_t, Object> by_id;
};

Value deserialize_value(Activation& activation, const lso_codec::Shared& value, ReadReferences& refs);

}  // namespace pennon_core::avm1::amf
