// The system-class registry after set-up: entries of classes the library has
// hold those class objects, entries of classes it lacks stay Object.
#include <gtest/gtest.h>

#include "core/avm2/class_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "wstr/ops.hpp"

namespace system_classes_test {

namespace {

using namespace pennon_core::avm2;
using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;

// The arena's root holds only the string interner, and trace must forward to it so that interned
// strings stay known to the collector.
struct Root {
    AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

TEST(SystemClasses, SetUpFillsTheEntriesOfLibraryClasses) {
    set_error_message_table(&error_message_text);
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext strings(mc, root.interner);
        Context cx{strings};
        Avm2 m(cx);
        // Reads the registry afresh by enum value, so each check sees what set-up left in that
        // entry.
        const auto entry = [&](SystemClass e) { return cx.system_classes.get(e); };
        // These rows have a counterpart in class_defs, so the entry can be compared with the very
        // same class and not just by name.
        const struct {
            SystemClass entry;
            Class cls;
        } table[] = {
            {SystemClass::Array, cx.class_defs.array},
            {SystemClass::String, cx.class_defs.string},
            {SystemClass::Namespace, cx.class_defs.namespace_},
            {SystemClass::XML, cx.class_defs.xml},
            {SystemClass::Vector, cx.class_defs.vector},
            {SystemClass::VectorObject, cx.class_defs.vector_object},
        };
        for (const auto& row : table) {
            // The next line dereferences the entry, so an empty one has to end the check here. The
            // number streamed out tells which row failed.
            ASSERT_TRUE(entry(row.entry)) << static_cast<int>(row.entry);
            EXPECT_EQ(entry(row.entry)->i_class, row.cls) << static_cast<int>(row.entry);
        }
        // The remaining entries are checked by local name alone, without the package. An entry
        // that had stayed Object would give "Object" here and fail.
        EXPECT_EQ(entry(SystemClass::TypeError)->i_class->name.name.as_wstr(), WStr::from_latin1("TypeError"));
        EXPECT_EQ(entry(SystemClass::flash_display_MovieClip)->i_class->name.name.as_wstr(),
                  WStr::from_latin1("MovieClip"));
        EXPECT_EQ(entry(SystemClass::Date)->i_class->name.name.as_wstr(), WStr::from_latin1("Date"));
        EXPECT_EQ(entry(SystemClass::flash_utils_ByteArray)->i_class->name.name.as_wstr(),
                  WStr::from_latin1("ByteArray"));
    });
}

}  // namespace

}  // namespace system_classes_test
