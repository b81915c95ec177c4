// Host names made at run time stay readable for the program's life: the
// tables hold views of them, so a name kept early must survive any number
// of names kept after it (short ones live inside their strings), and every
// name of the machine's own tables still names a native method of the
// library once many more were kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/globals/math.hpp"
#include "core/avm2/globals/number.hpp"
#include "core/avm2/globals/string.hpp"
#include "core/avm2/globals/string_pattern.hpp"
#include "core/avm2/globals/vector.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/natives_library.hpp"
#include "core/avm2/run/xml_natives.hpp"

namespace host_names_test {

namespace {

using namespace pennon_core::avm2;

TEST(HostNames, KeptNamesStayPutAsMoreAreKept) {
    std::vector<std::pair<std::string, std::string_view>> kept;
    for (int i = 0; i < 20000; ++i) {
        // Short (inside the string) and long names alike.
        std::string name =
            i % 2 ? "N/" + std::to_string(i) : "flash.display::Graphics/drawSomething" + std::to_string(i);
        kept.emplace_back(name, lasting_host_name(name));
    }
    for (const auto& [name, view] : kept) ASSERT_EQ(view, name);
}

TEST(HostNames, TheMachinesTablesNameNativeMethods) {
    for (int i = 0; i < 5000; ++i) (void)lasting_host_name("x/" + std::to_string(i));
    for (const auto table :
         {globals::math_host_methods(), globals::number_host_methods(), globals::string_host_methods(),
          globals::string_pattern_host_methods(), globals::array_host_methods(), globals::vector_host_methods(),
          library_host_methods(), xml_host_methods()}) {
        ASSERT_FALSE(table.empty());
        for (const HostMethod& h : table) EXPECT_TRUE(builtin::native_method_index(h.name)) << std::string(h.name);
    }
}

}  // namespace

}  // namespace host_names_test
