// Every method of the builtin library and of haxe-compiled programs verifies
// without an error, with the optimiser on and off; the optimiser shortens the
// op lists and leaves the exception tables consistent.
#include <iostream>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/tests/movie_abc.hpp"
#include "swf/avm2/read.hpp"
#include "verify_fixture.hpp"

namespace library_test {

using namespace verify_test;

namespace {

// A file that fails to parse is recorded as a test failure and gives null, so callers still have
// to check the pointer before loading it.
std::shared_ptr<const abc::AbcFile> parse(std::span<const uint8_t> bytes) {
    swf::avm2::read::Reader r(bytes);
    auto f = r.read();
    EXPECT_TRUE(f.has_value());
    return f ? std::make_shared<const abc::AbcFile>(std::move(*f)) : nullptr;
}

// A refusal adds one to errors per run, so a single method can count twice, and it adds nothing to
// the op totals. The totals are therefore comparable only when errors is 0.
struct Counts {
    size_t methods = 0, errors = 0, ops_on = 0, ops_off = 0;
    std::string first_error;
};

// Each method verified twice, on fresh state: the optimiser off, then on.
void verify_all(Machine& m, const std::vector<MethodSite>& sites, Counts& n) {
    for (const MethodSite& s : sites) {
        ++n.methods;
        for (bool optimize : {false, true}) {
            auto r = verify::verify_method(m.env(s, optimize), s.method);
            if (!r) {
                // The post-increment counts every error but keeps the text of the first 20, when
                // errors was 0 to 19.
                if (n.errors++ < 20)
                    n.first_error += "method " + std::to_string(s.method->index) + ": " + r.error().text() + "\n";
                continue;
            }
            (optimize ? n.ops_on : n.ops_off) += r->code.size();
            for (const verify::Exception& e : r->exceptions) {
                EXPECT_LE(e.from, e.to);
                // The end of a range is exclusive, so it may equal the size of the op list.
                EXPECT_LE(e.to, r->code.size());
                // An emptied range covers no op and its target is not used, so the target is
                // checked just for ranges that still hold something.
                if (e.to > e.from) {
                    EXPECT_LT(e.target, r->code.size());
                }
            }
            for (const verify::Op& op : r->code) {
                if (verify::op_has_target(op.code)) {
                    EXPECT_LT(verify::op_target(op), r->code.size());
                }
                // Ops blanked by a pass must be squeezed out before the list is handed over.
                EXPECT_NE(op.code, verify::OpCode::Nop);
            }
        }
    }
}

TEST_F(VerifyTest, EveryMethodOfTheBuiltinLibraryVerifies) {
    run([&](Machine& m) {
        std::string failure;
        const auto file = parse(builtin::builtin_abc());
        ASSERT_TRUE(file);
        auto sites = m.load_all(file, m.cx.builtin_domain, true, &failure);
        ASSERT_EQ(failure, "");
        m.ensure_system_classes();
        // Object's constructor is compiled with a `constructsuper` although
        // Object has no superclass: no call could give it a superclass
        // object, so it cannot verify and the machine must bind it natively.
        const Class object = m.load_unit_class(0);
        std::erase_if(sites, [&](const MethodSite& s) {
            // The predicate both checks and filters: Object's constructor must fail with exactly
            // this error, and is then dropped so that verify_all can demand zero errors.
            if (s.method != object->instance_init) return false;
            auto r = verify::verify_method(m.env(s, true), s.method);
            EXPECT_EQ(r ? "ok" : r.error().text(),
                      "VerifyError: Error #1035: Illegal super expression found in method .");
            return true;
        });
        Counts n;
        verify_all(m, sites, n);
        EXPECT_EQ(n.errors, 0u) << n.first_error;
        // An empty or nearly empty list of sites would otherwise pass without testing anything.
        EXPECT_GT(n.methods, 200u);
        std::cout << n.methods << " methods, ops " << n.ops_off << " -> " << n.ops_on << "\n";
        EXPECT_LT(n.ops_on, n.ops_off);
    });
}

class HaxePrograms : public VerifyTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HaxePrograms, EveryMethodVerifies) {
    const std::string name = GetParam();
    const std::string path = name == "large" ? std::string(AVM2_ORACLES) + "/large.swf"
                                             : std::string(AVM2_HAXE_MOVIES) + "/" + name + ".swf";
    const auto blocks = avm2_test::movie_abc_blocks(path);
    ASSERT_FALSE(blocks.empty()) << path;
    run([&](Machine& m) {
        std::string failure;
        const auto lib = parse(builtin::builtin_abc());
        (void)m.load_all(lib, m.cx.builtin_domain, true, &failure);
        ASSERT_EQ(failure, "");
        m.ensure_system_classes();
        Counts n;
        for (const auto& block : blocks) {
            const auto file = parse(block);
            ASSERT_TRUE(file);
            // Blocks go into the same domain in file order, so a later block can find classes that
            // an earlier one exported.
            auto sites = m.load_all(file, m.stage, false, &failure);
            ASSERT_EQ(failure, "");
            verify_all(m, sites, n);
        }
        EXPECT_EQ(n.errors, 0u) << n.first_error;
        EXPECT_GT(n.methods, 10u);
        std::cout << n.methods << " methods, ops " << n.ops_off << " -> " << n.ops_on << "\n";
        EXPECT_LT(n.ops_on, n.ops_off);
    });
}

INSTANTIATE_TEST_SUITE_P(Movies, HaxePrograms,
                         ::testing::Values("Classes", "Closures", "Exceptions", "Generics", "Big", "large"));

}  // namespace

}  // namespace library_test
