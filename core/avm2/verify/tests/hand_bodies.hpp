/*
 * Turns a short description of a method body into a verification result. A test fills in a Body,
 * and verify_body appends it as a new method to the caller's AbcBuilder, loads it through the
 * machine and verifies it with no superclass bound. The builder that made the body's names must be
 * passed in, because operands index its pool.
 */
#pragma once
// Hand-assembled bodies: the opcodes by name and a one-method file to verify.
#include "swfbuild/abc_code.hpp"
#include "swfbuild/abc_ops.hpp"
#include "verify_fixture.hpp"

namespace verify_test {

using swfbuild::CodeWriter;

using namespace swfbuild::abc_ops;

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
    // The body goes in first, so its index is size() - 1; appending lets one builder serve several
    // calls.
    b.f.methods[mi].body = abc::Index<abc::MethodBody>(static_cast<uint32_t>(b.f.method_bodies.size() - 1));
    const TranslationUnit u = unit_from_abc(m.mc(), b.file(), m.stage, std::nullopt, false);
    auto method = load_method(m.cx, u, mi, false);
    EXPECT_TRUE(method);
    MethodSite site{*method, {}, 0};
    auto env = m.env(site, optimize);
    // The machine's env has one outer scope, so a find with scope depth 0 needs it removed.
    if (no_outer_scope) env.outer.clear();
    return verify::verify_method(env, *method);
}

inline std::string text(const Result<verify::VerifiedInfo>& r) { return r ? "ok" : r.error().text(); }

}  // namespace verify_test
