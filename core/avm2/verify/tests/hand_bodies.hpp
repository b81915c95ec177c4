#pragma once
// Hand-assembled bodies: the opcodes the tests use and a one-method file to verify.
#include "swfbuild/abc_code.hpp"
#include "verify_fixture.hpp"

namespace verify_test {

using swfbuild::CodeWriter;

// Opcodes used below.
enum : uint8_t {
    kJump = 0x10,
    kIfTrue = 0x11,
    kIfFalse = 0x12,
    kIfLt = 0x15,
    kIfGt = 0x17,
    kDecLocalI = 0xC3,
    kLookupSwitch = 0x1B,
    kPushNull = 0x20,
    kPushTrue = 0x26,
    kPop = 0x29,
    kDup = 0x2A,
    kPushByte = 0x24,
    kPushScope = 0x30,
    kHasNext2 = 0x32,
    kAsType = 0x86,
    kConstructSuper = 0x49,
    kReturnVoid = 0x47,
    kReturnValue = 0x48,
    kNewActivation = 0x57,
    kFindPropStrict = 0x5D,
    kGetLex = 0x60,
    kGetLocal = 0x62,
    kGetLocal0 = 0xD0,
    kGetLocal1 = 0xD1,
    kGetLocal2 = 0xD2,
    kSetLocal = 0x63,
    kGetSlot = 0x6C,
    kAdd = 0xA0,
    kSubtract = 0xA1,
    kModulo = 0xA4,
    kConvertI = 0x73,
    kRShift = 0xA6,
    kLabel = 0x09,
    kSetLocal2 = 0xD6,
};

struct Body {
    std::vector<uint8_t> code;
    uint32_t max_stack = 4;
    uint32_t locals = 2;
    uint32_t init_scope = 0;
    uint32_t max_scope = 2;
    uint8_t flags = 0;
    std::vector<uint32_t> params{};  // multiname indices of parameter types (0: any)
    std::vector<abc::Exception> exceptions{};
};

inline Result<verify::VerifiedInfo> verify_body(Machine& m, avm2_test::AbcBuilder& b, const Body& body, bool optimize,
                                                bool no_outer_scope = false) {
    const uint32_t mi = b.method(body.flags, body.params);
    abc::MethodBody mb;
    mb.method = abc::Index<abc::Method>(mi);
    mb.max_stack = body.max_stack;
    mb.num_locals = body.locals;
    mb.init_scope_depth = body.init_scope;
    mb.max_scope_depth = body.max_scope;
    mb.code = body.code;
    mb.exceptions = body.exceptions;
    b.f.method_bodies.push_back(mb);
    b.f.methods[mi].body = abc::Index<abc::MethodBody>(static_cast<uint32_t>(b.f.method_bodies.size() - 1));
    const TranslationUnit u = unit_from_abc(m.mc(), b.file(), m.stage, std::nullopt, false);
    auto method = load_method(m.cx, u, mi, false);
    EXPECT_TRUE(method);
    MethodSite site{*method, {}, 0};
    auto env = m.env(site, optimize);
    if (no_outer_scope) env.outer.clear();
    return verify::verify_method(env, *method);
}

inline std::string text(const Result<verify::VerifiedInfo>& r) { return r ? "ok" : r.error().text(); }

}  // namespace verify_test
