// Runs arbitrary bytes as a frame script, in a SWF version and with a time
// limit chosen by the first byte, after a prelude that defines a function
// whose body is the same bytes and calls it, so that hostile bytes reach
// both top-level blocks and function bodies. With the first byte's top bit
// set the same code is the first frame's script of a movie in a whole player
// (fuzz_clips.hpp), whose clips it can attach, duplicate, remove, reorder,
// draw into and filter; the frames run and are drawn.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/avm1/fuzz/fuzz_clips.hpp"
#include "core/avm1/runtime.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace {

using namespace pennon_core::avm1;

struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

void put_u16(std::vector<uint8_t>& b, size_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const uint8_t version = static_cast<uint8_t>(4 + data[0] % 7);
    const std::vector<uint8_t> body(data + 1, data + size);
    if (body.size() > 0xFFFF) return 0;
    // DefineFunction2 "" regs=4 flags=0x1FF (r:1 a) { body }; Push 1, 0, register 0
    // holding the function; call it; then the bytes as top-level code.
    std::vector<uint8_t> code = {0x8E};
    std::vector<uint8_t> fields = {0, 1, 0, 4, 0xFF, 0x01, 1, 'a', 0};
    put_u16(fields, body.size());
    put_u16(code, fields.size());
    code.insert(code.end(), fields.begin(), fields.end());
    code.insert(code.end(), body.begin(), body.end());
    // StoreRegister 0; Push 1, 1 (args: 1, count 1); Push r:0, undefined ("" name); CallMethod; Pop
    const uint8_t call[] = {0x87, 1, 0, 0, 0x17, 0x96, 10, 0, 7, 1, 0, 0,    0,
                            7,    1, 0, 0, 0,    0x96, 3,  0, 4, 0, 3, 0x52, 0x17};
    code.insert(code.end(), std::begin(call), std::end(call));
    const size_t script_start = code.size();
    code.insert(code.end(), body.begin(), body.end());
    if (data[0] & 0x80) {
        code.push_back(0);
        avm1_fuzz::run_in_player(version, code);
        return 0;
    }
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(code));

    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        Avm1 rt(mc, strings);
        rt.trace_output = [](std::string_view) {};
        // Keep a hostile script's stack and its memory small.
        rt.admit_stack_growth = [](uint64_t) { return false; };
        Context context(strings, rt.host, &rt.index_names);
        // The scripts meet the environment as movies do: after the library.
        rt.run_library_movie(context);
        context.run_start = pennon_platform::system_now();
        context.max_execution_duration = std::chrono::milliseconds(100);
        rt.run_frame_script(context, version, bytes, 0, script_start, Object());
        rt.halted = false;
        context.run_start = pennon_platform::system_now();
        rt.run_frame_script(context, version, bytes, script_start, bytes->size(), Object());
    });
    return 0;
}
