// Programs beside their JavaScript twins: each assembled program traces, in
// SWF 6, 7, 8 and 10, exactly what node prints for its twin.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/switches.hpp"
#include "core/avm1/tests/machine.hpp"
#include "testlib/files/temp_folder.hpp"

namespace node_twin_test {

namespace {

// The root comes from the PENNON_SOURCE_DIR switch, else from the working directory, so without
// the switch the test has to run from the top of the source tree.
std::filesystem::path programs() {
    const char* root = pennon::read_switch("PENNON_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "core/avm1/tests/programs";
}

std::string node_output(const std::filesystem::path& script) {
    std::string out;
    const std::string command = "node " + script.string();
    FILE* p = popen(command.c_str(), "r");
    // popen starts a shell, so a node that can't be found doesn't show up here but as a non-zero
    // status from pclose below.
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // EXPECT and not ASSERT, since gtest's fatal checks need a function returning void.
    EXPECT_EQ(pclose(p), 0) << "node failed on " << script;
    return out;
}

class Avm1NodeTwin : public testing::TestWithParam<const char*> {};

TEST_P(Avm1NodeTwin, TracesWhatNodePrints) {
    const auto dir = programs();
    const std::string name = GetParam();
    const std::string expected = node_output(dir / (name + ".js"));
    // An empty text would match a program that traces nothing, so the test stops before any
    // version runs.
    ASSERT_FALSE(expected.empty());
    const std::string source = testlib::read_file(dir / (name + ".asm"));
    for (const uint8_t version : {6, 7, 8, 10}) {
        const auto r = avm1_machine_test::run_program(source, version);
        // Checked apart from the text: a program could trace all its lines and halt afterwards.
        EXPECT_FALSE(r.halted) << name << " v" << int(version);
        EXPECT_EQ(r.joined(), expected) << name << " v" << int(version);
    }
}

// Each name stands for two files in the programs folder, `name.js` and `name.asm`; a new program
// needs both and an entry here.
INSTANTIATE_TEST_SUITE_P(Programs, Avm1NodeTwin,
                         testing::Values("recursion", "closures", "exceptions", "finally_returns", "integers", "super",
                                         "add_property", "watch", "arguments", "arrays", "prototypes", "strings",
                                         "deferred_locals", "number_ops", "member_slots", "number_statements",
                                         "resolved_statements", "waiting_params", "held_loops", "register_members",
                                         "method_receivers", "member_statements", "call_shapes"));

}  // namespace

}  // namespace node_twin_test
