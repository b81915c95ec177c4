// Verifies every method body of arbitrary ABC files, with the optimiser on and
// off, after loading their classes. Every failure must come back as an error.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/avm2/tests/abc_builder.hpp"
#include "core/avm2/tests/strings_arena.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/verify/verify.hpp"
#include "core/common/string_context.hpp"
#include "swf/avm2/read.hpp"

using namespace pennon_core::avm2;
using pennon_common::avm_string::StringContext;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Unparsable input ends the run here, with 0 returned as for any other input.
    swf::avm2::read::Reader reader({data, size});
    auto parsed = reader.read();
    if (!parsed) return 0;
    auto abc = std::make_shared<const swf::avm2::types::AbcFile>(std::move(*parsed));
    avm2_test::with_strings_arena([&](pennon_gc::Mutation& mc, StringContext& strings) {
        // The context is built inside the callback because it borrows the strings handed to it.
        Context cx{strings, ApiVersion::AllVersions, PlayerRuntime::FlashPlayer, 10, {}, {}, {}, {}, {}, {}};
        const Domain stage = avm2_test::make_core_classes(cx);
        const auto classes = verify::SystemClasses::from_domain(cx, cx.builtin_domain);
        const TranslationUnit u = unit_from_abc(mc, abc, stage, std::nullopt, false);
        // Classes go first, and those that load are exported into the same domain that the scripts
        // and bodies below are checked against. One that fails to load is skipped, so the rest of
        // the file still gets exercised.
        for (uint32_t i = 0; i < abc->instances.size(); ++i) {
            auto c = load_class(cx, u, i);
            if (c) domain_export_class(mc, stage, (*c)->name, *c);
        }
        for (uint32_t i = 0; i < abc->scripts.size(); ++i) (void)load_script(cx, u, i);
        for (const auto& body : abc->method_bodies) {
            auto m = load_method(cx, u, body.method.value, false);
            if (!m) continue;
            // A fresh environment is made for both runs, so the outer scope and the bound
            // superclass of one do not leak into the other.
            for (bool optimize : {false, true}) {
                verify::VerifyEnv env{cx, stage, classes, {}, {}};
                env.outer.push_back({});
                env.optimize = optimize;
                // Super ops get a superclass on the optimised run only.
                if (optimize) env.bound_super = cx.object_class;
                auto r = verify::verify_method(env, *m);
                // Asking for the text runs the error's message code on fuzzed input too; the
                // result itself is not needed.
                if (!r) (void)r.error().text();
            }
        }
    });
    return 0;
}
