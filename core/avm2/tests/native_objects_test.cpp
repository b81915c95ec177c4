// Vector, ByteArray, Dictionary, Proxy and Date objects and the allocators:
// element names and their errors, the byte buffer's growth, order and
// compression (zlib as the reference), object keys, the proxy protocol and
// the date arithmetic against node's Date.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <fstream>

#include "core/avm2/allocators.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/date_object.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/proxy_object.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vector_object.hpp"
#include "machine_fixture.hpp"

using namespace pennon_core::avm2;
using namespace avm2_test;

namespace {

#include "date_table.inc"

// Adds the codes that objects raise at run time and leaves the rest to test_messages, so loading
// errors keep their texts. 1056 and 1069 repeat what the fallback has.
std::optional<std::string_view> messages(uint32_t code) {
    switch (code) {
        case 1000: return "The system is out of memory.";
        case 1056: return "Cannot create property %1 on %2.";
        case 1069: return "Property %1 not found on %2 and there is no default value.";
        case 1125: return "The index %1 is out of range %2.";
        case 2006: return "The supplied index is out of bounds.";
        case 2030: return "End of file was encountered.";
        case 2058: return "There was an error decompressing the data.";
        default: return test_messages(code);
    }
}

struct ObjectsTest : MachineTest {
    // The base constructor has already installed test_messages; this call comes later and wins.
    ObjectsTest() { set_error_message_table(&messages); }
};

// What the object tests need beyond a Machine: a finished Object class to derive from and an int
// class to use as a vector parameter. It refers to the Machine, so it must not outlive the run()
// body that made it.
struct Kit {
    Machine& m;
    ClassObject object_class;
    Class int_class;
    AvmAtom s(const std::string& t) const { return m.cx.strings.intern_wstr(WStr::from_latin1(t)); }
    // A public name with the empty URI and all versions, so that version matching does not decide
    // these lookups.
    Multiname name(const std::string& t) const {
        return Multiname::plain(Namespace::make_public(m.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                                s(t));
    }
    // A class loaded from ABC under Object, with its prototype.
    ClassObject make_class(const std::string& n, bool sealed) const {
        // The class comes from a real one-class ABC file, so the loader sets its vtable and its
        // sealed flag. The flag matters to the tests: a sealed class refuses to create unknown
        // names, a dynamic one takes them.
        AbcBuilder b;
        b.add_class({.name = b.qname(n), .super_name = b.qname("Object"), .sealed = sealed});
        const ScopeChain outer{m.cx.builtin_domain, {}};
        return class_object_partial(m.cx, *load_class(m.cx, m.unit(b), 0), object_class, outer);
    }
    // Vector.<param> (null: *).
    ClassObject vector_class(Class param) const {
        const ClassObject c = make_class("Vector", true);
        // Turns the loaded class into a specialization in place. This has to come before
        // vector_allocator, which is given nothing but the class to learn the element type from.
        // Each call loads a class of its own, so other vectors are not affected.
        ClassData& d = c->i_class.write(m.mc());
        d.is_specialization = true;
        d.param = param;
        return c;
    }
};

Kit kit(Machine& m) {
    // Object and Class depend on each other, so the order counts. Minimal class objects come
    // first, Class on top of Object; then the prototypes, which use Object's instance vtable; then
    // both go into the context, and only after that is either one finished.
    auto& mc = m.mc();
    const ScopeChain outer{m.cx.builtin_domain, {}};
    m.cx.object_class.write(mc).builtin_type = BuiltinType::Object;
    const ClassObject obj = class_object_minimal(m.cx, m.cx.object_class, {}, outer);
    const ClassObject cls = class_object_minimal(m.cx, m.cx.class_class, obj, outer);
    // Object's prototype gets no parent and so ends the chain. Class's prototype, made below, has
    // this one as its parent.
    const Object obj_proto = custom_object(mc, m.cx.object_class, std::nullopt, obj->instance_vtable);
    obj.write(mc).prototype = obj_proto;
    cls.write(mc).prototype = custom_object(mc, m.cx.object_class, obj_proto, obj->instance_vtable);
    m.cx.object_class_object = obj;
    m.cx.class_class_object = cls;
    into_finished_class(m.cx, obj);
    into_finished_class(m.cx, cls);
    // An int class made directly, without ABC. The builtin type is what marks it as int for the
    // coercion of vector elements.
    ClassData d;
    d.name = QName{Namespace::make_public(mc, m.cx.strings.common().empty(), ApiVersion::AllVersions),
                   m.cx.strings.intern_static(WStr::from_latin1("int"))};
    d.builtin_type = BuiltinType::Int;
    d.super_class = m.cx.object_class;
    return Kit{m, obj, Class::make(mc, std::move(d))};
}

template <class T>
std::string text(const Result<T>& r) {
    return error_text(r);
}

TEST_F(ObjectsTest, VectorElementsAndTheirErrors) {
    run([](Machine& m) {
        const Kit k = kit(m);
        const Object v = *vector_allocator(m.cx, k.vector_class(k.int_class));
        // The vector starts empty, so each of these writes lands at the current length and
        // appends.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(set_property(m.cx, v, k.name(std::to_string(i)), Value::integer(i)));
        // Writing at the length appends; past it is #1125 with index and length.
        ASSERT_TRUE(set_property(m.cx, v, k.name("3"), Value::integer(3)));
        // The length is 4 now. Index 5 would leave a gap and is refused; index 4 would be accepted
        // as a write, but as a read it is already out of range.
        EXPECT_EQ(text(set_property(m.cx, v, k.name("5"), Value::integer(5))),
                  "RangeError: Error #1125: The index 5 is out of range 4.");
        EXPECT_EQ(text(get_property(m.cx, v, k.name("4"))), "RangeError: Error #1125: The index 4 is out of range 4.");
        EXPECT_EQ(get_property(m.cx, v, k.name("2"))->debug(), "Integer(2)");
        // null into Vector.<int> stores 0.
        ASSERT_TRUE(set_property(m.cx, v, k.name("0"), Value::null()));
        EXPECT_EQ(get_property(m.cx, v, k.name("0"))->debug(), "Integer(0)");
        // A name that is no number takes the ordinary property route, where the sealed class
        // refuses to create it.
        EXPECT_EQ(text(set_property(m.cx, v, k.name("foo"), Value::integer(1))),
                  "ReferenceError: Error #1056: Cannot create property foo on Vector.");
        struct Case {
            uint8_t version;
            const char* name;
            std::string read;
        };
        // The version decides what counts as an index. Under 11 the names 1.5 and -1 are numbers
        // and fail the range check with #1125. Under 10 they are ordinary property names, so the
        // same reads end in #1069.
        const Case cases[] = {
            {11, "1.5", "RangeError: Error #1125: The index 1.5 is out of range 4."},
            {10, "1.5", "ReferenceError: Error #1069: Property 1.5 not found on Vector and there is no default value."},
            {10, "-1", "ReferenceError: Error #1069: Property -1 not found on Vector and there is no default value."},
            {11, "-1", "RangeError: Error #1125: The index -1 is out of range 4."},
        };
        for (const Case& c : cases) {
            // The version is taken from the context at lookup time, so one vector can serve both
            // rules.
            m.cx.swf_version = c.version;
            EXPECT_EQ(text(get_property(m.cx, v, k.name(c.name))), c.read) << c.name << " v" << int(c.version);
        }
        // The last case left 11 in the context.
        m.cx.swf_version = 10;
        EXPECT_TRUE(has_own_property(v, k.name("3")));
        EXPECT_FALSE(has_own_property(v, k.name("4")));
        EXPECT_FALSE(has_own_property(v, k.name("1.5")));
        // A fixed vector refuses the append.
        vector_data_mut(m.mc(), v).vector.borrow_mut()->is_fixed = true;
        EXPECT_EQ(text(vector_set_element(m.cx, v, 4, Value::integer(1))),
                  "RangeError: Error #1125: The index 4 is out of range 4.");
        // Enumeration: indices as names, elements as values.
        std::vector<std::string> seen;
        // 0 both asks for the first enumerant and marks the end, so an enumerant is not the index
        // itself: the first one is non-zero and its name is Integer(0).
        for (uint32_t i = get_next_enumerant(v, 0); i != 0; i = get_next_enumerant(v, i))
            seen.push_back(get_enumerant_name(v, i).debug() + "=" + get_enumerant_value(m.cx, v, i)->debug());
        EXPECT_EQ(seen, (std::vector<std::string>{"Integer(0)=Integer(0)", "Integer(1)=Integer(1)",
                                                  "Integer(2)=Integer(2)", "Integer(3)=Integer(3)"}));
        // Vector.<*> stores undefined as null.
        const Object any = *vector_allocator(m.cx, k.vector_class({}));
        ASSERT_TRUE(vector_set_element(m.cx, any, 0, Value::undefined()));
        EXPECT_EQ(vector_get_index_property(any, 0)->debug(), "Null");
        // One element was stored, so index 1 is the length and has nothing to read.
        EXPECT_FALSE(vector_get_index_property(any, 1));
    });
}

TEST_F(ObjectsTest, ByteArrayElementNames) {
    run([](Machine& m) {
        const Kit k = kit(m);
        // The default encoding is 0 only while the object is allocated and 3 afterwards. The array
        // must still report Amf0, which shows that it took the default at creation.
        m.cx.default_object_encoding = 0;
        const Object ba = *byte_array_allocator(m.cx, k.make_class("ByteArray", true));
        m.cx.default_object_encoding = 3;
        {
            // The block ends this borrow before set_property has to write to the same storage.
            const auto s = byte_array_data(ba).storage.borrow();
            EXPECT_EQ(s->length(), 0u);
            EXPECT_EQ(s->position(), 0u);
            EXPECT_EQ(s->endian(), Endian::Big);
            EXPECT_EQ(s->object_encoding(), ObjectEncoding::Amf0);
        }
        // Writing index 10 first grows the empty buffer to 11 zeroed bytes. Each value then keeps
        // only its low byte: 300 is 256 + 44 and stores 44, -1 stores 255, -2.0 stores 254, and
        // NaN stores 0.
        ASSERT_TRUE(set_property(m.cx, ba, k.name("10"), Value::integer(300)));
        ASSERT_TRUE(set_property(m.cx, ba, k.name("3"), Value::integer(-1)));
        ASSERT_TRUE(set_property(m.cx, ba, k.name("4"), Value::number(-2.0)));
        ASSERT_TRUE(set_property(m.cx, ba, k.name("5"), Value::number(std::nan(""))));
        {
            const auto s = byte_array_data(ba).storage.borrow();
            EXPECT_EQ(std::vector<uint8_t>(s->bytes().begin(), s->bytes().end()),
                      (std::vector<uint8_t>{0, 0, 0, 255, 254, 0, 0, 0, 0, 0, 44}));
            // Element writes leave the position alone, unlike the write methods of the storage.
            EXPECT_EQ(s->position(), 0u);
        }
        EXPECT_EQ(get_property(m.cx, ba, k.name("10"))->debug(), "Integer(44)");
        // Reading past the end gives undefined here, where a Vector raises #1125.
        EXPECT_TRUE(get_property(m.cx, ba, k.name("20"))->is_undefined());
        EXPECT_TRUE(has_own_property(ba, k.name("10")));
        EXPECT_FALSE(has_own_property(ba, k.name("11")));
        // "01" is no index: the sealed class refuses it as a name.
        EXPECT_EQ(text(set_property(m.cx, ba, k.name("01"), Value::integer(1))),
                  "ReferenceError: Error #1056: Cannot create property 01 on ByteArray.");
        EXPECT_EQ(text(get_property(m.cx, ba, k.name("01"))),
                  "ReferenceError: Error #1069: Property 01 not found on ByteArray and there is no default value.");
        EXPECT_EQ(byte_array_data(ba).storage.borrow()->length(), 11u);
    });
}

// Makes a copy, so the result stays valid when the storage grows later.
std::vector<uint8_t> contents(const ByteArrayStorage& s) { return {s.bytes().begin(), s.bytes().end()}; }

TEST(ByteArrayStorageTest, OrderPositionAndLength) {
    // There is no fixture here to install the table, and the texts below depend on it.
    set_error_message_table(&messages);
    ByteArrayStorage s;
    ASSERT_TRUE(s.write_u16(0x2345));
    // The order affects later writes only: the two bytes already stored stay 23 45, and the next
    // two come out as 45 23.
    s.set_endian(Endian::Little);
    ASSERT_TRUE(s.write_u16(0x2345));
    EXPECT_EQ(contents(s), (std::vector<uint8_t>{0x23, 0x45, 0x45, 0x23}));
    // Reads past the end fail and leave the position.
    s.set_position(1);
    // Four bytes are stored and the position is 1, so three remain, one short of a u32. None of
    // them may be consumed.
    EXPECT_EQ(s.read_u32().error(), ByteArrayError::EndOfFile);
    EXPECT_EQ(s.position(), 1u);
    EXPECT_EQ(byte_array_error_to_avm(ByteArrayError::EndOfFile).text(),
              "EOFError: Error #2030: End of file was encountered.");
    // Position past the end: nothing available, a write fills the gap.
    s.set_position(10);
    EXPECT_EQ(s.bytes_available(), 0u);
    EXPECT_FALSE(s.read_u8());
    ASSERT_TRUE(s.write_u8(1));
    // One byte written at 10 makes 11: the four old bytes, six zeros at 4 to 9, and the new one.
    EXPECT_EQ(s.length(), 11u);
    EXPECT_EQ(s.position(), 11u);
    EXPECT_EQ(s.bytes()[9], 0);
    // Bytes written across the end and past a gap: zeros in the gap alone.
    ByteArrayStorage w;
    const std::vector<uint8_t> abc{1, 2, 3};
    ASSERT_TRUE(w.write_bytes(abc));
    w.set_position(2);
    // With the length at 3, the first byte replaces the old 3 and the other two extend the buffer
    // to 5. The write at 7 then leaves offsets 5 and 6 as the gap.
    ASSERT_TRUE(w.write_bytes(abc));
    EXPECT_EQ(contents(w), (std::vector<uint8_t>{1, 2, 1, 2, 3}));
    w.set_position(7);
    ASSERT_TRUE(w.write_bytes(abc));
    EXPECT_EQ(contents(w), (std::vector<uint8_t>{1, 2, 1, 2, 3, 0, 0, 1, 2, 3}));
    EXPECT_EQ(w.position(), 10u);
    // Length cuts pull the position back.
    ASSERT_TRUE(s.set_length(2));
    EXPECT_EQ(s.position(), 2u);
    // Growing again must show zeros and not what was cut off: offsets 2 and 3 held 45 23 before.
    ASSERT_TRUE(s.set_length(8));
    EXPECT_EQ(contents(s), (std::vector<uint8_t>{0x23, 0x45, 0, 0, 0, 0, 0, 0}));
    // Signed and unsigned views and the float forms, in both orders.
    for (Endian e : {Endian::Big, Endian::Little}) {
        ByteArrayStorage t;
        t.set_endian(e);
        // All bits set look the same in either order, so it is the two float values that would
        // show reading and writing at odds. Each is compared in its own width, which makes exact
        // equality right even for 0.1f.
        ASSERT_TRUE(t.write_u32(0xFFFF'FFFF));
        ASSERT_TRUE(t.write_f64(-1.25));
        ASSERT_TRUE(t.write_f32(0.1f));
        t.set_position(0);
        EXPECT_EQ(static_cast<int32_t>(*t.read_u32()), -1);
        EXPECT_EQ(*t.read_f64(), -1.25);
        EXPECT_EQ(*t.read_f32(), 0.1f);
    }
    // The end of a write may not pass 2^32 - 1.
    ByteArrayStorage big;
    // The position is 4294967293, and four more bytes would end at 4294967297, past the limit of
    // 4294967295. Moving the position alone leaves the buffer empty, and the refused write must do
    // so too.
    big.set_position(0xFFFF'FFFFull - 2);
    EXPECT_EQ(error_text(big.write_u32(1)), "RangeError: Error #2006: The supplied index is out of bounds.");
    EXPECT_EQ(big.length(), 0u);
    // Index 4294967295 would need a length of 2^32, one more than allowed.
    EXPECT_EQ(error_text(big.set(0xFFFF'FFFFull, 1)), "RangeError: Error #2006: The supplied index is out of bounds.");
    EXPECT_EQ(big.length(), 0u);
    // Copies within one buffer may overlap.
    ByteArrayStorage c;
    ASSERT_TRUE(c.write_bytes(std::vector<uint8_t>{1, 2, 3, 4}));
    // Copies 4 bytes from offset 0 to offset 2. A simple forward loop would read bytes it had just
    // overwritten and end with 1 2 1 2 1 2.
    ASSERT_TRUE(c.write_at_within(0, 4, 2));
    EXPECT_EQ(contents(c), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4}));
    // Two bytes from offset 5 would end at 7, and the length is 6.
    EXPECT_EQ(error_text(c.write_at_within(5, 2, 0)), "EOFError: Error #2030: End of file was encountered.");
    c.clear();
    EXPECT_EQ(c.length(), 0u);
    EXPECT_EQ(c.endian(), Endian::Big);
}

// ba[4294967294] = 1 asks for 4 GiB: refused with #1000 inside a capped
// address space, the buffer unchanged, no abort.
// Storage over a block takes the block itself: the bytes stay where they are,
// the position starts at 0, and later writes grow from there.
TEST(ByteArrayStorageTest, AdoptingKeepsTheBlock) {
    // Room for 4 bytes is requested and 3 are used, so the two-byte write at the end needs more
    // than was asked for.
    auto block = pennon_memory::admission::try_with_capacity_bytes(4, kByteArrayBytes);
    ASSERT_TRUE(block);
    const uint8_t bytes[] = {9, 8, 7};
    std::memcpy(block->data(), bytes, 3);
    // memcpy fills the memory without the block knowing; this call records that 3 bytes are now
    // content.
    block->extend_written(3);
    // Taken before the move below, since block hands its memory over there.
    const uint8_t* at = block->data();
    auto s = ByteArrayStorage::adopting(std::move(*block), ObjectEncoding::Amf3);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bytes().data(), at);
    EXPECT_EQ(contents(*s), (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(s->position(), 0u);
    // The position starts at 0, so without this the write would replace 9 and 8 instead of
    // appending.
    s->set_position(3);
    ASSERT_TRUE(s->write_u16(0x0102));
    EXPECT_EQ(contents(*s), (std::vector<uint8_t>{9, 8, 7, 1, 2}));
}

TEST(ByteArrayStorageTest, HugeGrowthIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space caps do not apply under AddressSanitizer";
#endif
    // The address-space limit holds for a whole process, so it is set in a forked child. The child
    // leaves by _exit, which skips the exit handlers inherited from the test runner, and each
    // failed step has its own exit code.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        set_error_message_table(&messages);
        std::ifstream statm("/proc/self/statm");
        uint64_t pages = 0;
        if (!(statm >> pages)) _exit(10);
        rlimit limit{};
        // The first number in statm is the size of the process in pages. The cap is that size plus
        // 256 MiB: room for the child to carry on, but far too little for 4 GiB.
        limit.rlim_cur = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + (256ull << 20);
        limit.rlim_max = RLIM_INFINITY;
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(11);
        ByteArrayStorage s;
        if (!s.write_bytes(std::vector<uint8_t>{7, 8, 9})) _exit(12);
        // This write would end at 4294967295, the highest end allowed, so it is the request for
        // memory that has to fail.
        auto r = s.set(4294967294u, 1);
        if (r) _exit(13);
        // Either refusal is accepted, out of memory or index out of bounds.
        if (r.error().code() != 1000 && r.error().code() != 2006) _exit(14);
        // The position must still be 3, where write_bytes left it.
        if (contents(s) != std::vector<uint8_t>{7, 8, 9} || s.position() != 3) _exit(15);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that aborts on a failed allocation dies by a signal and is caught here. After a
    // normal exit the status names the step that failed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A linear congruential generator with a fixed seed, so each run gets the same bytes. The output
// has only the seven letters a to g, under three bits of information per byte, so it compresses
// well without being a plain repeat. The upper bits are used because the low bits of such a
// generator repeat quickly.
std::vector<uint8_t> sample(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>((x >> 16) % 7 + 'a');
    }
    return v;
}

TEST(ByteArrayStorageTest, CompressionAgainstZlib) {
    set_error_message_table(&messages);
    // Empty inputs give the fixed streams.
    ByteArrayStorage e;
    ASSERT_TRUE(e.compress(CompressionAlgorithm::Zlib));
    EXPECT_EQ(contents(e), (std::vector<uint8_t>{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    // compress leaves the position at the end of its output; decompress, checked further down,
    // sets it to 0.
    EXPECT_EQ(e.position(), 8u);
    ByteArrayStorage d;
    ASSERT_TRUE(d.compress(CompressionAlgorithm::Deflate));
    EXPECT_EQ(contents(d), (std::vector<uint8_t>{0x03, 0x00}));
    ByteArrayStorage l;
    ASSERT_TRUE(l.write_u8(1));
    ASSERT_TRUE(l.compress(CompressionAlgorithm::Lzma));
    const std::vector<uint8_t> lzma_head{0x5D, 0, 0, 0x80, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Compares just the 13-byte LZMA header. The data after it is covered by the round trip below.
    EXPECT_EQ(std::vector<uint8_t>(l.bytes().begin(), l.bytes().begin() + 13), lzma_head);
    // The upper-case form is refused, so the lookup does not fold case.
    EXPECT_FALSE(compression_algorithm(u"ZLIB"));
    EXPECT_FALSE(compression_algorithm(u"gzip"));

    const std::vector<uint8_t> data = sample(100'000);
    // Ours decoded by zlib.
    ByteArrayStorage z;
    ASSERT_TRUE(z.write_bytes(data));
    ASSERT_TRUE(z.compress(CompressionAlgorithm::Zlib));
    // uncompress does not grow its output, so the buffer needs the full size beforehand. Decoding
    // with zlib itself catches a mistake that our compressor and decompressor might share.
    std::vector<uint8_t> back(data.size());
    uLongf back_len = back.size();
    ASSERT_EQ(uncompress(back.data(), &back_len, z.bytes().data(), z.bytes().size()), Z_OK);
    EXPECT_EQ(back, data);
    // zlib's stream decoded by ours, also with its checksum cut off.
    std::vector<uint8_t> packed(compressBound(data.size()));
    uLongf packed_len = packed.size();
    ASSERT_EQ(compress2(packed.data(), &packed_len, data.data(), data.size(), 6), Z_OK);
    packed.resize(packed_len);
    // A zlib stream holds its checksum in the last 4 bytes, so a cut of 4 removes exactly that and
    // all of the data is still there.
    for (size_t cut : {size_t{0}, size_t{4}}) {
        ByteArrayStorage u;
        ASSERT_TRUE(u.write_bytes(std::span(packed).first(packed.size() - cut)));
        // write_bytes left the position at the end, yet decompress takes the whole buffer and not
        // just what follows the position.
        ASSERT_TRUE(u.decompress(CompressionAlgorithm::Zlib)) << cut;
        EXPECT_EQ(contents(u), data);
        EXPECT_EQ(u.position(), 0u);
    }
    // Round trips by every name.
    for (auto a : {CompressionAlgorithm::Zlib, CompressionAlgorithm::Deflate, CompressionAlgorithm::Lzma}) {
        ByteArrayStorage r;
        ASSERT_TRUE(r.write_bytes(data));
        ASSERT_TRUE(r.compress(a));
        // Shows that compress really changed the buffer. Without this check, two calls that did
        // nothing would pass the round trip.
        EXPECT_LT(r.length(), data.size());
        ASSERT_TRUE(r.decompress(a));
        EXPECT_EQ(contents(r), data);
        EXPECT_EQ(r.position(), 0u);
    }
    // A corrupt stream is IOError #2058 and the bytes stay.
    std::vector<uint8_t> bad = packed;
    // Byte 2 is the first one after the two-byte zlib header. Its lowest bit is the final flag and
    // the next two are the block type, so 0xFF asks for type 3, which deflate reserves.
    bad[2] = 0xFF;  // an invalid block type
    ByteArrayStorage b;
    ASSERT_TRUE(b.write_bytes(bad));
    EXPECT_EQ(error_text(b.decompress(CompressionAlgorithm::Zlib)),
              "IOError: Error #2058: There was an error decompressing the data.");
    EXPECT_EQ(contents(b), bad);
    // A failure does not rewind: the position stays at the end, where write_bytes left it.
    EXPECT_EQ(b.position(), bad.size());
    ByteArrayStorage short_lzma;
    // 12 bytes are one short of the LZMA header.
    ASSERT_TRUE(short_lzma.write_bytes(std::span(lzma_head).first(12)));
    EXPECT_FALSE(short_lzma.decompress(CompressionAlgorithm::Lzma));
    ByteArrayStorage empty;
    // Empty input is not a corrupt stream: the call succeeds and the buffer stays empty.
    ASSERT_TRUE(empty.decompress(CompressionAlgorithm::Zlib));
    EXPECT_EQ(empty.length(), 0u);
}

TEST_F(ObjectsTest, DictionaryObjectKeys) {
    run([](Machine& m) {
        const Kit k = kit(m);
        // The class is dynamic because the string key x goes in through set_property like any
        // other dynamic property.
        const ClassObject dict_class = k.make_class("Dictionary", false);
        // Weak keys must not change a lookup while the keys are in use, so both settings go
        // through the same checks.
        for (bool weak : {false, true}) {
            const Object d = *dictionary_allocator(m.cx, dict_class);
            dictionary_set_weak_keys(m.mc(), d, weak);
            // a and b are made alike, so nothing but their identity can keep their values apart.
            const Object a = custom_object(m.mc(), m.cx.object_class, std::nullopt, m.cx.object_class->vtable);
            const Object b = custom_object(m.mc(), m.cx.object_class, std::nullopt, m.cx.object_class->vtable);
            dictionary_set_property_by_object(m.mc(), d, a, Value::integer(1));
            dictionary_set_property_by_object(m.mc(), d, b, Value::integer(2));
            ASSERT_TRUE(set_property(m.cx, d, k.name("x"), Value::integer(3)));
            EXPECT_EQ(dictionary_get_property_by_object(d, a).debug(), "Integer(1)");
            EXPECT_EQ(dictionary_get_property_by_object(d, b).debug(), "Integer(2)");
            // for-each yields the stored values, object keys included.
            std::vector<std::string> values;
            std::vector<bool> object_names;
            for (uint32_t i = get_next_enumerant(d, 0); i != 0; i = get_next_enumerant(d, i)) {
                values.push_back(get_enumerant_value(m.cx, d, i)->debug());
                object_names.push_back(dictionary_get_enumerant_name(m.mc(), d, i).is_object());
            }
            // Sorted because the order of enumeration is not under test.
            std::sort(values.begin(), values.end());
            EXPECT_EQ(values, (std::vector<std::string>{"Integer(1)", "Integer(2)", "Integer(3)"}));
            // Two names come back as the key objects themselves; the third is the string x.
            EXPECT_EQ(std::count(object_names.begin(), object_names.end(), true), 2);
            dictionary_delete_property_by_object(m.mc(), d, a);
            // A deleted key reads as undefined and raises no error, and the entry of b has to
            // survive the deletion.
            EXPECT_TRUE(dictionary_get_property_by_object(d, a).is_undefined());
            EXPECT_EQ(dictionary_get_property_by_object(d, b).debug(), "Integer(2)");
        }
    });
}

// ProxyCalls takes plain function pointers, which cannot capture anything, so the fake and the
// test share their state here. calls outlives a test and must be cleared before use; names is how
// many names the fake enumeration yields.
struct ProxyLog {
    static inline std::vector<std::string> calls;
    static inline uint32_t names = 2;
};

// Plays the script methods of a proxy. It logs each call as the method's number followed by its
// arguments, strings in quotes, and then answers according to the method.
Result<Value> fake_call(Context& cx, Object, uint32_t disp_id, std::span<const Value> args) {
    std::string line = std::to_string(disp_id);
    for (const Value& a : args)
        line += " " + (a.is_string() ? fmt::format("\"{}\"", a.as_string().as_wstr()) : a.debug());
    ProxyLog::calls.push_back(line);
    // An integer and not a boolean, so the caller has to convert the answer to true.
    if (disp_id == proxy_disp::hasProperty) return Value::integer(1);
    if (disp_id == proxy_disp::nextNameIndex) {
        // Gets the previous index and returns the next: with two names, 0 gives 1, 1 gives 2, and
        // 2 gives 0, which ends the loop.
        const int32_t last = args[0].as_integer();
        return Value::integer(last < static_cast<int32_t>(ProxyLog::names) ? last + 1 : 0);
    }
    // Fails on purpose, so the test can watch the error reach the caller.
    if (disp_id == proxy_disp::getProperty)
        return fail(Error::make(ErrorClass::TypeError, 1034, {WStr::from_latin1("a"), WStr::from_latin1("b")}));
    // The other methods get an empty string. In this test those are setProperty, whose result is
    // not looked at, and nextName.
    return Value::string(cx.strings.common().empty().as_string());
}

// An integer easy to spot in the log stands in the place of the name object, so the log shows
// which calls were given the converted name.
Value fake_qname(Context&, const Multiname&) { return Value::integer(-7); }

TEST_F(ObjectsTest, ProxyCallsItsMethods) {
    run([](Machine& m) {
        const Kit k = kit(m);
        const Object p = *proxy_allocator(m.cx, k.make_class("Proxy", false));
        EXPECT_EQ(p.kind, ObjectKind::ProxyObject);
        const ProxyCalls calls{&fake_call, &fake_qname};
        ProxyLog::calls.clear();
        EXPECT_EQ(*proxy_has_property_via_in(m.cx, calls, p, k.name("x")), true);
        ASSERT_TRUE(proxy_set_property_local(m.cx, calls, p, k.name("y"), Value::integer(4)));
        // The method's error passes through.
        EXPECT_EQ(error_text(proxy_get_property_local(m.cx, calls, p, k.name("y"))).substr(0, 25),
                  "TypeError: Error #1034: T");
        for (uint32_t i = *proxy_get_next_enumerant(m.cx, calls, p, 0); i != 0;
             i = *proxy_get_next_enumerant(m.cx, calls, p, i))
            ASSERT_TRUE(proxy_get_enumerant_name(m.cx, calls, p, i));
        // 6 comes from the in test and carries the name as a bare string; 4 and 3 are the set and
        // the get, which carry the converted name. Then 9 and 10 alternate, each 9 with the index
        // before it. The last 9 gets 2 and answers 0, so no 10 follows it.
        EXPECT_EQ(ProxyLog::calls,
                  (std::vector<std::string>{"6 \"x\"", "4 Integer(-7) Integer(4)", "3 Integer(-7)", "9 Integer(0)",
                                            "10 Integer(1)", "9 Integer(1)", "10 Integer(2)", "9 Integer(2)"}));
    });
}

TEST(DateTest, UtcAgainstNode) {
    // Time values are whole milliseconds and stay below 2^53 across the supported range, so a
    // double holds them exactly and plain equality is right.
    for (const UtcCase& c : kUtcCases) {
        const double got = date_utc(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.c[6]);
        EXPECT_EQ(got, c.expected) << c.c[0] << "," << c.c[1] << "," << c.c[2];
    }
    for (const BreakDownCase& c : kBreakDownCases) {
        const auto dt = date_time_from_time_value(c.t);
        ASSERT_TRUE(dt) << c.t;
        // Checked before the parts, so that a wrong part points to break_down and not to the
        // conversion.
        EXPECT_EQ(time_value(*dt), c.t);
        const DateParts p = break_down(*dt, 0);
        EXPECT_EQ(p.year, c.year) << c.t;
        EXPECT_EQ((std::vector<uint32_t>{p.month, p.day, p.hour, p.minute, p.second, p.millisecond, p.weekday}),
                  (std::vector<uint32_t>{c.month, c.day, c.hour, c.minute, c.second, c.ms, c.weekday}))
            << c.t;
    }
}

TEST(DateTest, RangeAndAdjustmentEdges) {
    const double nan = std::nan("");
    // No clip at 8.64e15: the range is the years -262143..262142.
    EXPECT_TRUE(date_time_from_time_value(8.2e15));
    // The last year ends at about 8.21e15 milliseconds, so 8.2e15 lies just inside the range and
    // 1e16 well outside.
    EXPECT_FALSE(date_time_from_time_value(1e16));
    EXPECT_FALSE(date_time_from_time_value(nan));
    EXPECT_FALSE(date_time_from_time_value(INFINITY));
    // A fraction is cut toward zero: -1.9 becomes -1, where rounding down would give -2.
    EXPECT_EQ(date_time_from_time_value(-1.9).value(), date_time_from_time_value(-1).value());
    // The last millisecond of the range. Months count from 0, so 11 is December.
    EXPECT_EQ(date_utc(262142, 11, 31, 23, 59, 59, 999), 8'210'266'876'799'999.0);
    const DateAdjustment first{-262143, 0, 1, 0, 0, 0, 0, DateZone{}};
    // 262,143 proleptic years before year 0 hold 95,745,764 days.
    EXPECT_EQ(time_value(*first.calculate(DateTime{})), -8'334'601'228'800'000.0);
    EXPECT_FALSE(date_time_from_time_value(-8'334'601'228'800'001.0));
    EXPECT_TRUE(std::isnan(date_utc(262143, 0, 1, 0, 0, 0, 0)));
    EXPECT_TRUE(std::isnan(date_utc(2000, nan, 1, 0, 0, 0, 0)));
    EXPECT_TRUE(std::isnan(date_utc(2000, 0, 1, 0, 0, 0, nan)));
    // -2^63 still fits a signed 64-bit integer and 1e20 on the next line does not; both have to
    // end as NaN and not wrap round to some date.
    EXPECT_TRUE(std::isnan(date_utc(2000, 0, 1, 0, 0, 0, -0x1p63)));
    EXPECT_TRUE(std::isnan(date_utc(2000, 0, 1e20, 0, 0, 0, 0)));
    // The two-digit rule holds below 0 too: -1 is 1899.
    EXPECT_EQ(date_utc(-1, 0, 1, 0, 0, 0, 0), date_utc(1899, 0, 1, 0, 0, 0, 0));
    // setMonth(1) on 31 March carries the day: 3 March, 2 March in a leap year.
    for (auto [y, day] : {std::pair{2001, 3u}, std::pair{2000, 2u}}) {
        const auto march31 = date_time_from_time_value(date_utc(y, 2, 31, 0, 0, 0, 0));
        // A field left unset keeps the component of the base time, so only the month is replaced.
        DateAdjustment a;
        a.month = 1;
        const DateParts p = break_down(*a.calculate(*march31), 0);
        // Month 1 is February. Its 31st day lies 3 days past the 28th in 2001 and 2 days past the
        // 29th in 2000, hence 3 and 2 March. The parts count months from 0 as well, so March is 2.
        EXPECT_EQ(p.month, 2u);
        EXPECT_EQ(p.day, day);
    }
    // A fixed zone: components are local, the result is UTC.
    const auto base = date_time_from_time_value(0);
    // Midnight in a zone five hours behind UTC is 05:00 UTC, so 18,000,000 milliseconds are added
    // to the start of 2000. All components are set, so the base time contributes none.
    DateAdjustment local{2000, 0, 1, 0, 0, 0, 0, DateZone{-5 * 3600}};
    EXPECT_EQ(time_value(*local.calculate(*base)), 946684800000.0 + 5 * 3600 * 1000);
    // Hours alone leave the other components.
    const auto t = date_time_from_time_value(date_utc(2000, 5, 15, 8, 30, 45, 123));
    DateAdjustment h;
    h.hour = 10;
    const DateParts p = break_down(*h.calculate(*t), 0);
    EXPECT_EQ((std::vector<uint32_t>{p.hour, p.minute, p.second, p.millisecond}),
              (std::vector<uint32_t>{10, 30, 45, 123}));
    DateAdjustment undefined_minute;
    undefined_minute.hour = 10;
    // A field set to NaN is not an unset field: the result is empty, whereas leaving the minute
    // unset above kept 30.
    undefined_minute.minute = nan;
    EXPECT_FALSE(undefined_minute.calculate(*t));
}

TEST_F(ObjectsTest, AllocatorsMakeEmptyRecords) {
    run([](Machine& m) {
        const Kit k = kit(m);
        const Object ev = *event_allocator(m.cx, k.make_class("Event", false));
        EXPECT_EQ(ev.kind, ObjectKind::EventObject);
        {
            // The kind tells which record type stands behind ptr, and that is what this
            // static_cast relies on.
            const auto e = static_cast<const EventObjectData&>(*ev.ptr).event.borrow();
            EXPECT_TRUE(e->event_type.is_empty());
            EXPECT_EQ(e->phase, EventPhase::AtTarget);
            EXPECT_FALSE(e->bubbles || e->cancelable || e->cancelled || e->propagation_stopped);
            EXPECT_FALSE(e->target || e->current_target);
        }
        const Object date = *date_allocator(m.cx, k.make_class("Date", false));
        EXPECT_EQ(date.kind, ObjectKind::DateObject);
        // A new Date holds no time at all, which is different from holding time 0.
        EXPECT_FALSE(date_data(date).date_time);
        const Object re = *reg_exp_allocator(m.cx, k.make_class("RegExp", false));
        EXPECT_EQ(re.kind, ObjectKind::RegExpObject);
        EXPECT_TRUE(static_cast<const RegExpObjectData&>(*re.ptr).re.source().is_empty());
        CallStack stack;
        // An error record carries a call stack, so the context is given an empty one for this
        // allocation. The stack is a local, so the pointer is cleared straight afterwards and the
        // context does not keep it.
        m.cx.call_stack = &stack;
        const Object err = *error_allocator(m.cx, k.make_class("Error", false));
        m.cx.call_stack = nullptr;
        EXPECT_EQ(err.kind, ObjectKind::ErrorObject);
        EXPECT_TRUE(static_cast<const ErrorObjectData&>(*err.ptr).call_stack.empty());
        const Object plain = *scriptobject_allocator(m.cx, k.make_class("Thing", false));
        EXPECT_EQ(plain.kind, ObjectKind::ScriptObject);
    });
}

}  // namespace
