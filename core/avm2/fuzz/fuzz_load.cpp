// Loading arbitrary ABC files: every class (exported as it loads, oldest
// first) and every script, then a static lookup of every pool name in every
// loaded class. Any failure must come back as an error value.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/avm2/script_object.hpp"
#include "core/avm2/tests/abc_builder.hpp"
#include "core/avm2/tests/strings_arena.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/common/string_context.hpp"
#include "swf/avm2/read.hpp"

using namespace pennon_core::avm2;
using pennon_common::avm_string::StringContext;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::avm2::read::Reader reader({data, size});
    auto parsed = reader.read();
    // Bytes that don't parse end the run here; the loader sees only files the reader accepts.
    if (!parsed) return 0;
    auto abc = std::make_shared<const swf::avm2::types::AbcFile>(std::move(*parsed));
    avm2_test::with_strings_arena([&](pennon_gc::Mutation& mc, StringContext& strings) {
        Context cx{strings};
        const Domain stage = avm2_test::make_core_classes(cx);
        const TranslationUnit u = unit_from_abc(mc, abc, stage, std::nullopt, false);
        std::vector<Class> loaded;
        for (uint32_t i = 0; i < abc->instances.size(); ++i) {
            auto c = load_class(cx, u, i);
            // A class that fails is left out of the loaded list and the loop goes on, so one bad
            // class doesn't hide the ones after it. Its error text is built as well, which puts
            // the message code under test.
            if (!c) {
                (void)c.error().text();
                continue;
            }
            // The export comes before the next class loads, so that a later class can find this
            // one by name through the domain.
            domain_export_class(mc, stage, (*c)->name, *c);
            loaded.push_back(*c);
        }
        for (uint32_t i = 0; i < abc->scripts.size(); ++i) (void)load_script(cx, u, i);
        // Pool names are numbered from 1, since index 0 has no stored entry: with 3 names n runs
        // 1, 2, 3, hence the inclusive bound.
        for (uint32_t n = 1; n <= abc->constant_pool.multinames.size(); ++n) {
            auto name = pool_multiname_static(cx, u, n);
            if (!name) continue;
            for (const Class& c : loaded) {
                (void)get_trait_static(mc, c->vtable, **name, *name);
                // Static members sit in the vtable of the class's own class, which may not be
                // there.
                if (c->c_class()) (void)get_trait_static(mc, c->c_class()->vtable, **name, *name);
            }
        }
        // Signatures are checked last because they may name classes that load after their own.
        for (const Class& c : loaded) (void)validate_signatures(cx, c);
    });
    return 0;
}
