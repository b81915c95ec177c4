// Array storage (the dense and sparse forms, the sparsity rule, growth that
// runs out of memory) and array objects (element names, holes, enumeration).
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/avm2/array_object.hpp"
#include "core/avm2/translation_unit.hpp"
#include "machine_fixture.hpp"

namespace array_test {

using namespace pennon_core::avm2;
using namespace avm2_test;

namespace {

// Each case fills a fresh storage with the leading indices, makes one further write, and then
// checks both the form chosen and the contents, so a change of form that lost or moved an element
// would fail too.
TEST(ArrayStorageTest, SparsityRule) {
    struct Case {
        std::vector<uint64_t> dense_first;  // written first, in order
        uint64_t write;
        bool sparse;
        uint64_t length;
    };
    // Up to length 32 the storage stays dense however few elements it holds: one element at 31 is
    // dense, at 32 sparse. Beyond that the share present decides: with the new element counted, 10
    // of 36 stay dense, while 10 of 40, exactly a quarter, go sparse. The largest index,
    // 4294967294, gives length 4294967295, the most a uint32_t can hold.
    const Case cases[] = {
        {{}, 31, false, 32},
        {{}, 32, true, 33},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 35, false, 36},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 39, true, 40},
        {{0}, 4294967294u, true, 4294967295u},
        {{}, 0, false, 1},
    };
    for (const Case& c : cases) {
        ArrayStorage a;
        for (uint64_t i : c.dense_first) ASSERT_TRUE(a.set(i, Value::integer(static_cast<int32_t>(i))));
        ASSERT_TRUE(a.set(c.write, Value::boolean(true)));
        EXPECT_EQ(a.is_sparse(), c.sparse) << c.write;
        EXPECT_EQ(a.length(), c.length) << c.write;
        EXPECT_EQ(a.occupied_count(), c.dense_first.size() + 1);
        EXPECT_EQ(a.get(c.write)->debug(), "Bool(true)");
        for (uint64_t i : c.dense_first) EXPECT_EQ(a.get(i)->debug(), Value::integer(static_cast<int32_t>(i)).debug());
        // The length is one past the highest index written, so reading there finds no element.
        EXPECT_FALSE(a.get(c.length));
    }
}

TEST(ArrayStorageTest, IndexNames) {
    struct Case {
        const char* name;
        std::optional<uint32_t> index;
    };
    // Only the canonical decimal form of 0 to 4294967294 is an index. 4294967295 is refused
    // although it fits a uint32_t, and so is any spelling that would not print back the same, such
    // as a leading zero, a sign or a space.
    const Case cases[] = {
        {"0", 0u},
        {"7", 7u},
        {"300000000", 300000000u},
        {"4294967294", 4294967294u},
        {"4294967295", {}},
        {"4294967296", {}},
        {"01", {}},
        {"-1", {}},
        {"1.0", {}},
        {"+1", {}},
        {" 1", {}},
        {"", {}},
        {"99999999999", {}},
        {"1e3", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(array_index_of(WStr::from_latin1(c.name)), c.index) << c.name;
}

// Growth past the memory the process may have reports Error #1000 and leaves
// the elements as they were. Runs in a child with a capped address space.
TEST(ArrayStorageTest, GrowthOutOfMemoryIsError1000) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator neither honours the cap nor throws bad_alloc.
    GTEST_SKIP() << "address-space caps do not apply under AddressSanitizer";
#endif
    // The child leaves through _exit with a different code for each failed step, so the parent's
    // report tells which step failed and the child never returns into the test runner.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Large buffers get mappings of their own, so those freed while the array grows go back to
        // the system and stop counting against the cap.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        malloc_trim(0);
        // The first field of statm is the total program size in pages, the same quantity RLIMIT_AS
        // limits.
        std::ifstream statm("/proc/self/statm");
        uint64_t pages = 0;
        if (!(statm >> pages)) _exit(10);
        rlimit limit{};
        // The cap is the present size plus 96 MiB. Spread over 4 Mi entries that is 24 bytes each,
        // and the array of 1 Mi elements must fit in it as well.
        limit.rlim_cur = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + (96ull << 20);
        limit.rlim_max = RLIM_INFINITY;
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(11);
        ArrayStorage a;
        const uint64_t filled = 1u << 20;
        for (uint64_t i = 0; i < filled; ++i)
            if (!a.set(i, Value::integer(1))) _exit(12);
        // 4 Mi entries are dense by the rule (a quarter present), and too big.
        auto r = a.set(4 * filled - 1, Value::integer(2));
        if (r) _exit(13);
        if (r.error().code() != 1000 || r.error().error_class() != ErrorClass::Error) _exit(14);
        // A failed write must change nothing: length, form and count are still those of the 1 Mi
        // elements filled before.
        if (a.length() != filled || a.is_sparse() || a.occupied_count() != filled) _exit(15);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal, as after an uncaught exception, has no exit code to read, so
    // this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

using ArrayObjectTest = MachineTest;

// Holds the machine by reference, so a kit must not outlive the run callback it is made in.
struct ArrayKit {
    Machine& m;
    ClassObject array_class;
    AvmAtom s(const std::string& t) const { return m.cx.strings.intern_wstr(WStr::from_latin1(t)); }
    Multiname name(const std::string& t) const {
        return Multiname::plain(Namespace::make_public(m.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                                s(t));
    }
    Object make() const { return *array_allocator(m.cx, array_class); }
};

// Object and Class need each other, so both are first made minimal, then given prototypes and put
// into the context, and only then finished. Array is loaded last, as a subclass of that Object.
ArrayKit array_kit(Machine& m) {
    auto& mc = m.mc();
    const ScopeChain outer{m.cx.builtin_domain, {}};
    const ClassObject obj = class_object_minimal(m.cx, m.cx.object_class, {}, outer);
    const ClassObject cls = class_object_minimal(m.cx, m.cx.class_class, obj, outer);
    // The root of the prototype chain: it has no prototype itself, and the prototype of Class is
    // linked to it.
    const Object obj_proto = custom_object(mc, m.cx.object_class, std::nullopt, obj->instance_vtable);
    obj.write(mc).prototype = obj_proto;
    cls.write(mc).prototype = custom_object(mc, m.cx.object_class, obj_proto, obj->instance_vtable);
    m.cx.object_class_object = obj;
    m.cx.class_class_object = cls;
    into_finished_class(m.cx, obj);
    into_finished_class(m.cx, cls);
    AbcBuilder b;
    // Not sealed, so an instance also accepts names that are not indices, which the tests store as
    // dynamic properties.
    b.add_class({.name = b.qname("Array"), .super_name = b.qname("Object"), .sealed = false});
    const ClassObject array = class_object_partial(m.cx, *load_class(m.cx, m.unit(b), 0), obj, outer);
    return ArrayKit{m, array};
}

// Element keys come out as "Integer(1)" and string keys as their bare text, so element 1 and the
// name "01" cannot be confused.
std::string key_text(Value v) { return v.is_string() ? fmt::format("{}", v.as_string().as_wstr()) : v.debug(); }

TEST_F(ArrayObjectTest, ElementsHolesAndEnumeration) {
    run([](Machine& m) {
        const ArrayKit k = array_kit(m);
        const Object a = k.make();
        ASSERT_TRUE(set_property(m.cx, a, k.name("0"), Value::integer(10)));
        ASSERT_TRUE(set_property(m.cx, a, k.name("2"), Value::integer(12)));
        ASSERT_TRUE(set_property(m.cx, a, k.name("x"), Value::integer(99)));
        // "01" is not an index name, so index 1 stays a hole and the length is still 2 + 1 = 3.
        ASSERT_TRUE(set_property(m.cx, a, k.name("01"), Value::integer(1)));
        EXPECT_EQ(array_data(a).array.borrow()->length(), 3u);
        std::vector<std::string> names, values;
        // Zero both starts the enumeration and ends it, so the cursor is not an element index:
        // element 0 comes with a nonzero cursor.
        for (uint32_t i = get_next_enumerant(a, 0); i != 0; i = get_next_enumerant(a, i)) {
            names.push_back(key_text(get_enumerant_name(a, i)));
            values.push_back(get_enumerant_value(m.cx, a, i)->debug());
        }
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names[0], "Integer(0)");
        EXPECT_EQ(names[1], "Integer(2)");
        EXPECT_EQ(values[0], "Integer(10)");
        EXPECT_EQ(values[1], "Integer(12)");
        // Elements come first, in index order; the dynamic names are sorted because the test
        // relies on no order among them.
        std::vector<std::string> dynamic(names.begin() + 2, names.end());
        std::sort(dynamic.begin(), dynamic.end());
        EXPECT_EQ(dynamic, (std::vector<std::string>{"01", "x"}));
        EXPECT_TRUE(has_own_property(a, k.name("2")));
        EXPECT_FALSE(has_own_property(a, k.name("1")));
        EXPECT_TRUE(get_property(m.cx, a, k.name("1"))->is_undefined());
        // The name 4294967295 is a dynamic property, not an element.
        ASSERT_TRUE(set_property(m.cx, a, k.name("4294967295"), Value::integer(5)));
        EXPECT_EQ(array_data(a).array.borrow()->length(), 3u);
    });
}

TEST_F(ArrayObjectTest, HolesReadThroughArrayPrototypes) {
    run([](Machine& m) {
        const ArrayKit k = array_kit(m);
        const Object proto = k.make();
        ASSERT_TRUE(array_set_index_property(m.mc(), proto, 3, Value::integer(33)));
        const Object a = k.make();
        a.ptr.write(m.mc()).proto = proto;
        // Writing index 5 makes the length 6, so index 3 is a hole inside the array, not a
        // position past its end, when it is read through the prototype.
        ASSERT_TRUE(array_set_index_property(m.mc(), a, 5, Value::integer(55)));
        EXPECT_EQ(get_property(m.cx, a, k.name("3"))->debug(), "Integer(33)");
        EXPECT_FALSE(has_own_property(a, k.name("3")));
        // A plain object over an Array reads the element too.
        const Object o = custom_object(m.mc(), m.cx.object_class, proto, m.cx.object_class->vtable);
        EXPECT_EQ(get_property(m.cx, o, k.name("3"))->debug(), "Integer(33)");
        // The prototype's length is 4, so index 4 is found nowhere on the chain and reads as
        // undefined.
        EXPECT_TRUE(get_property(m.cx, o, k.name("4"))->is_undefined());
    });
}

TEST_F(ArrayObjectTest, SparseEnumeratesPresentElements) {
    run([](Machine& m) {
        const ArrayKit k = array_kit(m);
        const Object a = k.make();
        ASSERT_TRUE(array_set_index_property(m.mc(), a, 5, Value::integer(5)));
        // Two elements in a length of 1001 are far below a quarter, so this write turns the dense
        // storage sparse.
        ASSERT_TRUE(array_set_index_property(m.mc(), a, 1000, Value::integer(1000)));
        EXPECT_TRUE(array_data(a).array.borrow()->is_sparse());
        std::vector<std::string> names;
        for (uint32_t i = get_next_enumerant(a, 0); i != 0; i = get_next_enumerant(a, i))
            names.push_back(key_text(get_enumerant_name(a, i)));
        // The holes between the two elements are passed over, and the keys still come in ascending
        // order.
        EXPECT_EQ(names, (std::vector<std::string>{"Integer(5)", "Integer(1000)"}));
    });
}

}  // namespace

}  // namespace array_test
