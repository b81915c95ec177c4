// The real loader against the independent trait model: every class of the
// builtin library, and of a small and a large haxe program loaded over it,
// loads without an error, and each side's slot and dispatch-id counts are the
// model's.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "builtin_fixture.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vtable.hpp"
#include "movie_abc.hpp"
#include "oracle_counts.hpp"
#include "swf/avm2/read.hpp"

namespace loader_counts_test {

using namespace pennon_core::avm2;
using namespace avm2_test;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a read
// failure the caller therefore goes on with whatever list came back, possibly an empty one.
std::vector<ClassCounts> counts(const std::string& file) {
    std::string error;
    auto out = read_class_counts(oracle_dir() + "/" + file, &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_FALSE(out.empty()) << file;
    return out;
}

std::string qualified(Context& cx, Class c) { return fmt::format("{}", c->name.to_qualified_name(cx.mc()).as_wstr()); }

// The four counts of a loaded class against the model's line.
void expect_counts(Class c, const ClassCounts& want) {
    // Adds the unit, index and name of the class to the failures reported below, which would
    // otherwise show only two numbers.
    SCOPED_TRACE(fmt::format("{}:{} {}", want.unit, want.class_index, want.name));
    // Returns before the comparisons if either side lacks a vtable, because they dereference both.
    ASSERT_TRUE(c && c->vtable && c->c_class() && c->c_class()->vtable);
    EXPECT_EQ(c->vtable->slot_count(), want.instance_slots);
    EXPECT_EQ(c->vtable->method_count(), want.instance_disp_ids);
    EXPECT_EQ(c->c_class()->vtable->slot_count(), want.class_slots);
    EXPECT_EQ(c->c_class()->vtable->method_count(), want.class_disp_ids);
}

using LoaderCounts = BuiltinTest;

TEST_F(LoaderCounts, BuiltinLibraryMatchesTheTraitModel) {
    const auto want = counts("builtin.counts");
    // Comparing the sizes first shows that the model and the library agree on the number of
    // classes; the loop itself walks only the model's lines.
    ASSERT_EQ(want.size(), builtin::kClassCount);
    run([&](Context& cx, const BuiltinLoad& load) {
        for (const ClassCounts& w : want) {
            ASSERT_EQ(w.unit, "builtin");
            ASSERT_LT(w.class_index, load.unit->classes.size());
            const Class c = load.unit->classes[w.class_index];
            // The Vector specialisations carry their display names now.
            if (w.name.starts_with("__AS3__.vec::Vector$")) EXPECT_TRUE(c->is_specialization) << w.name;
            else EXPECT_EQ(qualified(cx, c), w.name);
            // The four counts are compared for Vector specialisations too; only their name check
            // differs.
            expect_counts(c, w);
        }
    });
}

class HaxeProgramCounts : public LoaderCounts, public ::testing::WithParamInterface<const char*> {};

TEST_P(HaxeProgramCounts, EveryClassMatchesTheTraitModel) {
    const std::string program = GetParam();
    const auto want = counts(program + ".counts");
    const auto blocks = movie_abc_blocks(oracle_dir() + "/" + program + ".swf");
    ASSERT_FALSE(blocks.empty());
    // The values point into want, which must stay unchanged and alive while the map is in use.
    std::map<std::pair<std::string, uint32_t>, const ClassCounts*> by_class;
    for (const ClassCounts& w : want) by_class[{w.unit, w.class_index}] = &w;
    run([&](Context& cx, const BuiltinLoad&) {
        // Each program alone in a domain under the library, as a loaded movie.
        const Domain domain = movie_domain(cx.mc(), cx.builtin_domain);
        // Counts the classes that had a line in the model. The final comparison with want.size()
        // then catches model lines for which no class was loaded.
        size_t compared = 0;
        for (size_t b = 0; b < blocks.size(); ++b) {
            swf::avm2::read::Reader reader(blocks[b]);
            auto parsed = reader.read();
            ASSERT_TRUE(parsed);
            const auto abc = std::make_shared<const AbcFile>(std::move(*parsed));
            const auto u = unit_from_abc(cx.mc(), abc, domain, std::nullopt, false);
            // Must match the unit column of the counts file, since it is half of the lookup key;
            // the first block of small is small.swf#0.
            const std::string unit = fmt::format("{}.swf#{}", program, b);
            for (uint32_t i = 0; i < abc->instances.size(); ++i) {
                const auto c = load_class(cx, u, i);
                ASSERT_TRUE(c) << unit << ":" << i << ": " << c.error().text();
                // The domain is shared by the blocks of one program, so an exported class can
                // serve as superclass later in this block or in a following one.
                domain_export_class(cx.mc(), domain, (*c)->name, *c);
                const auto it = by_class.find({unit, i});
                // Stops here if the class has no line, because the code below dereferences the
                // iterator.
                ASSERT_NE(it, by_class.end()) << unit << ":" << i << " is not in the model";
                EXPECT_EQ(qualified(cx, *c), it->second->name);
                expect_counts(*c, *it->second);
                ++compared;
            }
            for (uint32_t i = 0; i < abc->scripts.size(); ++i) {
                const auto s = load_script(cx, u, i);
                ASSERT_TRUE(s) << unit << " script " << i << ": " << s.error().text();
            }
        }
        EXPECT_EQ(compared, want.size());
    });
}

// Each name selects a pair of files in the oracle directory, the movie and the counts expected for
// it.
INSTANTIATE_TEST_SUITE_P(Programs, HaxeProgramCounts, ::testing::Values("small", "large"));

}  // namespace

}  // namespace loader_counts_test
