// The library classes against node: each program under twins/ traces, in SWF
// 6, 7, 8 and 10, exactly what node prints for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace library_twin_test {

namespace {

// Runs each program once in node and then, compiled to AVM1, in four SWF versions, and expects the
// same text each time. A parameter pairs a program file with a time zone, which has to hold for
// node's process and for this one, so the test sets TZ around its runs and puts it back.
struct Twin {
    const char* name;
    const char* tz;
};

class Avm1LibraryTwin : public testing::TestWithParam<Twin> {};

TEST_P(Avm1LibraryTwin, TracesWhatNodePrints) {
    const Twin twin = GetParam();
    const auto file = avm1_twin::tests_dir() / "twins" / (std::string(twin.name) + ".js");
    const std::string expected = avm1_twin::node_run(file, twin.tz);
    // Two empty outputs would compare equal, so a failed node run has to stop the test here,
    // before TZ is touched.
    ASSERT_FALSE(expected.empty());
    const std::string source = avm1_twin::compile_file(file);
    ASSERT_FALSE(source.empty());
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer; old then only tells an unset TZ from an
    // empty one.
    const std::string saved = old ? old : "";
    if (*twin.tz) setenv("TZ", twin.tz, 1);
    tzset();
    for (const uint8_t version : {6, 7, 8, 10}) {
        const auto r = avm1_machine_test::run_program(source, version);
        EXPECT_FALSE(r.halted) << twin.name << " v" << int(version);
        EXPECT_EQ(r.joined(), expected) << twin.name << " " << twin.tz << " v" << int(version);
    }
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

INSTANTIATE_TEST_SUITE_P(Library, Avm1LibraryTwin,
                         testing::Values(Twin{"string", ""}, Twin{"number", ""}, Twin{"sort", ""},
                                         Twin{"comparators", ""}, Twin{"cached_paths", ""}, Twin{"array_elements", ""},
                                         Twin{"native_methods", ""}, Twin{"math_members", ""}, Twin{"string_sites", ""},
                                         Twin{"type_tests", ""}, Twin{"string_build", ""}, Twin{"date", "UTC"},
                                         Twin{"date", "America/New_York"}, Twin{"date", "Asia/Kolkata"}),
                         [](const auto& info) {
                             // The zone keeps the three date cases distinct, as in
                             // dateAmerica_New_York.
                             std::string n = std::string(info.param.name) + info.param.tz;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace

}  // namespace library_twin_test
