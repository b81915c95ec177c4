// Every class and script of movies that haxe compiled loads without an error.
// Classes the movies take from the player's library (flash.*, Error, ...)
// stand in as empty classes of the names the files ask for.
#include <gtest/gtest.h>

#include <set>

#include "core/avm2/translation_unit.hpp"
#include "machine_fixture.hpp"
#include "movie_abc.hpp"
#include "swf/avm2/read.hpp"

namespace haxe_classes_test {

using namespace pennon_core::avm2;
using namespace avm2_test;

namespace {

std::vector<std::vector<uint8_t>> movie_abc(const std::string& name) {
    return movie_abc_blocks(std::string(AVM2_HAXE_MOVIES) + "/" + name + ".swf");
}

// An empty class (and its class side) under a name from the file.
void stand_in(Machine& m, const Multiname& name, bool interface) {
    ClassData d;
    d.name = QName{name.ns.at(0), name.name};
    d.super_class = interface ? Class() : m.cx.object_class;
    d.attributes = interface ? ClassAttributes::INTERFACE : 0;
    d.traits = std::vector<Trait>{};
    const Class c = Class::make(m.mc(), std::move(d));
    ClassData cd;
    cd.name = QName{name.ns.at(0), name.name};
    cd.super_class = m.cx.class_class;
    cd.attributes = ClassAttributes::FINAL;
    cd.traits = std::vector<Trait>{};
    // The two sides must be linked before the vtables are built, because the second vtable call
    // reaches the class side through c->c_class().
    link_classes(m.mc(), c, Class::make(m.mc(), std::move(cd)));
    ASSERT_TRUE(init_vtable_with_interfaces(m.cx, c, {}));
    ASSERT_TRUE(init_vtable_with_interfaces(m.cx, c->c_class(), {}));
    domain_export_class(m.mc(), m.cx.builtin_domain, c->name, c);
}

class HaxeMovies : public MachineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HaxeMovies, EveryClassAndScriptLoads) {
    const auto blocks = movie_abc(GetParam());
    ASSERT_FALSE(blocks.empty());
    run([&](Machine& m) {
        size_t classes = 0, scripts = 0;
        for (const auto& block : blocks) {
            swf::avm2::read::Reader reader(block);
            auto parsed = reader.read();
            ASSERT_TRUE(parsed);
            auto abc = std::make_shared<const swf::avm2::types::AbcFile>(std::move(*parsed));
            const auto u = unit_from_abc(m.mc(), abc, m.stage, std::nullopt, false);
            // The names the file defines itself.
            const auto key = [&](const Multiname& n) {
                // Names are compared by their qualified text, so two pool entries that spell the
                // same name count as one.
                std::u16string s;
                for (uint16_t c : n.to_qualified_name(m.mc()).as_wstr()) s.push_back(c);
                return s;
            };
            std::set<std::u16string> own_names;
            for (const auto& inst : abc->instances)
                own_names.insert(key(**pool_multiname_static(m.cx, u, inst.name.value)));
            // Index 0 means that no name is given, as for a class without a superclass. A failed
            // ASSERT in here leaves only this lambda, and the surrounding loop goes on.
            const auto need = [&](uint32_t index, bool interface) {
                if (index == 0) return;
                const auto n = pool_multiname_static(m.cx, u, index);
                ASSERT_TRUE(n);
                if (own_names.count(key(**n)) || domain_get_class(m.cx, m.stage, **n)) return;
                stand_in(m, **n, interface);
            };
            for (const auto& inst : abc->instances) {
                need(inst.super_name.value, false);
                for (const auto& i : inst.interfaces) need(i.value, true);
            }
            for (uint32_t i = 0; i < abc->instances.size(); ++i) {
                auto c = load_class(m.cx, u, i);
                ASSERT_TRUE(c) << i << ": " << c.error().text();
                // Exported at once, since the classes that follow look up their superclass by name
                // in this domain.
                domain_export_class(m.mc(), m.stage, (*c)->name, *c);
                ASSERT_TRUE((*c)->vtable);
                ASSERT_TRUE((*c)->c_class()->vtable);
                // A subclass keeps every slot and disp id of its superclass.
                if (const Class s = (*c)->super_class) {
                    EXPECT_GE((*c)->vtable->slot_count(), s->vtable->slot_count());
                    EXPECT_GE((*c)->vtable->method_count(), s->vtable->method_count());
                }
                ++classes;
            }
            // Scripts come after the classes of their block, when the names those classes define
            // are already exported.
            for (uint32_t i = 0; i < abc->scripts.size(); ++i) {
                auto s = load_script(m.cx, u, i);
                ASSERT_TRUE(s) << "script " << i << ": " << s.error().text();
                ++scripts;
            }
        }
        // Guards against a pass in which the blocks parsed but held nothing to load.
        EXPECT_GT(classes, 0u);
        EXPECT_GT(scripts, 0u);
    });
}

INSTANTIATE_TEST_SUITE_P(Movies, HaxeMovies, ::testing::Values("Classes", "Closures", "Exceptions", "Generics", "Big"));

}  // namespace

}  // namespace haxe_classes_test
