#pragma once
// What class loading and lookups need of the running machine, until
// activations exist: the arena, the strings, the runtime and root API version,
// the builtin domain and the two classes every class side is built on.
#include <cstdint>

#include "core/avm2/api_version.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/common/string_context.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm2 {

struct ClassData;
class CallStack;
struct ClassObjectData;
struct DomainData;
struct NativeTables;
// The interpreter's state (core/avm2/run), reached by natives through the context.
struct Avm2;

enum class PlayerRuntime : uint8_t { FlashPlayer, Air };

struct Context {
    pennon_common::avm_string::StringContext& strings;
    ApiVersion root_version = ApiVersion::AllVersions;
    PlayerRuntime runtime = PlayerRuntime::FlashPlayer;
    uint8_t swf_version = 10;  // of the root movie
    // The player version reported, and whether it runs as a debugger
    // player (both decide whether stack traces are given to scripts).
    uint8_t player_version = 32;
    bool debugger_player = false;
    // ByteArray.defaultObjectEncoding: 0 (AMF0) or 3 (AMF3).
    uint8_t default_object_encoding = 3;
    // The methods running now, when a script runs (error objects copy it).
    const CallStack* call_stack = nullptr;
    pennon_gc::Gc<DomainData> builtin_domain{};
    // The instance sides of Object and Class (absent until the builtins load).
    pennon_gc::Gc<ClassData> object_class{};
    pennon_gc::Gc<ClassData> class_class{};
    // Their class objects, and Function's, once built.
    pennon_gc::Gc<ClassObjectData> object_class_object{};
    pennon_gc::Gc<ClassObjectData> class_class_object{};
    pennon_gc::Gc<ClassObjectData> function_class_object{};
    // The builtin library's native tables (installed before it loads).
    const NativeTables* natives = nullptr;
    ClassDefinitions class_defs{};
    SystemClasses system_classes{};
    // Set while an interpreter runs on this context.
    Avm2* machine = nullptr;
    // The machine's valueOf/toString conversion of an object to a primitive,
    // for the object model's typed stores (set with `machine`).
    Result<Value> (*to_primitive)(Avm2&, Value, bool hint_string) = nullptr;

    pennon_gc::Mutation& mc() const noexcept { return strings.gc(); }
};

}  // namespace pennon_core::avm2
