// Every ABC of the haxe-compiled movies reads completely and decodes to the
// exact end of every method body; every index and branch lands in its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "swf/avm2/read.hpp"
#include "swf/avm2/tests/movie_abc.hpp"

namespace abc_movies_test {

namespace {

using namespace swf::avm2::types;
using bytecode_test::movie_abc;
using swf::avm2::read::Reader;

// Each name becomes one run of the AbcMovie tests.
const char* const kMovies[] = {"Classes", "Closures", "Exceptions", "Generics", "Big", "ExceptionsDebug"};

// For constant pools, whose vectors leave out entry 0: index i is stored at i - 1. With three
// stored entries, 0 to 3 are valid. Where 0 isn't acceptable, callers add their own check for
// value >= 1.
template <class T>
bool pool_ok(Index<T> i, std::size_t size) {
    return i.value <= size;  // 0 is the implicit entry
}
// For the tables without an implicit entry, such as methods, classes and metadata. With three
// entries, only 0 to 2 are valid, so using pool_ok here would let one index past the end through.
template <class T>
bool table_ok(Index<T> i, std::size_t size) {
    return i.value < size;
}

// Follows two pool indices, multiname and then string, subtracting 1 at each step. Index 0 or an
// index out of range gives an empty string, so callers can compare the result without checking
// first. The namespace is ignored.
std::string name_of(const AbcFile& abc, Index<Multiname> i) {
    if (i.value == 0 || i.value > abc.constant_pool.multinames.size()) return {};
    const Multiname& m = abc.constant_pool.multinames[i.value - 1];
    if (m.name.value == 0 || m.name.value > abc.constant_pool.strings.size()) return {};
    return abc.constant_pool.strings[m.name.value - 1];
}

// Checks that every index of the file points into its table.
struct Checker {
    // A reference, so the file must outlive the checker.
    const AbcFile& abc;
    std::vector<std::string> problems;

    // Collects problems instead of failing at once, so one run shows several. After 20 the rest
    // are dropped; an empty list still means that every check passed.
    void expect(bool ok, const std::string& what) {
        if (!ok && problems.size() < 20) problems.push_back(what);
    }
    std::size_t strings() const { return abc.constant_pool.strings.size(); }
    std::size_t multinames() const { return abc.constant_pool.multinames.size(); }

    // The kind decides which pool the index belongs to, so each case compares against the size of
    // a different pool.
    void value(const DefaultValue& v, const std::string& where) {
        const auto& p = abc.constant_pool;
        using K = DefaultValue::Kind;
        switch (v.kind) {
            case K::Int: expect(pool_ok(v.int_index(), p.ints.size()), where + " int"); break;
            case K::Uint: expect(pool_ok(v.uint_index(), p.uints.size()), where + " uint"); break;
            case K::Double: expect(pool_ok(v.double_index(), p.doubles.size()), where + " double"); break;
            case K::String: expect(pool_ok(v.string_index(), strings()), where + " string"); break;
            // These four kinds are the value themselves, so there is no index to check.
            case K::True:
            case K::False:
            case K::Null:
            case K::Undefined: break;
            // The remaining kinds are treated as namespace values and share one pool.
            default: expect(pool_ok(v.namespace_index(), p.namespaces.size()), where + " namespace");
        }
    }

    // Used for the traits of instances, classes, scripts and bodies alike; where only labels the
    // message.
    void traits(const std::vector<Trait>& list, const std::string& where) {
        for (const Trait& t : list) {
            // A trait must have a name, so index 0 is refused here, while the slot type below may
            // be 0.
            expect(t.name.value >= 1 && pool_ok(t.name, multinames()), where + " trait name");
            switch (t.kind.kind) {
                case TraitKind::Kind::Slot:
                case TraitKind::Kind::Const:
                    expect(pool_ok(t.kind.type_name, multinames()), where + " slot type");
                    if (t.kind.value) value(*t.kind.value, where + " slot value");
                    break;
                case TraitKind::Kind::Class:
                    expect(table_ok(t.kind.class_, abc.classes.size()), where + " class trait");
                    break;
                case TraitKind::Kind::Function:
                    expect(table_ok(t.kind.function, abc.methods.size()), where + " function trait");
                    break;
                // Kinds not listed above carry a method index.
                default: expect(table_ok(t.kind.method, abc.methods.size()), where + " method trait");
            }
            for (auto md : t.metadata) expect(table_ok(md, abc.metadata.size()), where + " metadata");
        }
    }

    // Walks the pools first, then the tables that refer to them. The order affects only which
    // problems are reported first, since each check needs just the sizes.
    void run() {
        const auto& p = abc.constant_pool;
        for (const auto& ns : p.namespaces) expect(pool_ok(ns.name, strings()), "namespace name");
        // Entries of a set must name a real namespace; 0 is refused.
        for (const auto& set : p.namespace_sets)
            for (auto ns : set.namespaces)
                expect(ns.value >= 1 && pool_ok(ns, p.namespaces.size()), "namespace set entry");
        for (const auto& m : p.multinames) {
            using K = Multiname::Kind;
            switch (m.kind) {
                // Both indices may be 0 here, unlike the namespace set of the multiname kinds
                // below.
                case K::QName:
                case K::QNameA:
                    expect(pool_ok(m.namespace_, p.namespaces.size()) && pool_ok(m.name, strings()), "qname");
                    break;
                case K::Multiname:
                case K::MultinameA:
                case K::MultinameL:
                case K::MultinameLA:
                    expect(m.namespace_set.value >= 1 && pool_ok(m.namespace_set, p.namespace_sets.size()),
                           "multiname set");
                    expect(pool_ok(m.name, strings()), "multiname name");
                    break;
                case K::TypeName:
                    // The generic type itself must be named, but a parameter may be 0, the any
                    // type.
                    expect(m.base_type.value >= 1 && pool_ok(m.base_type, multinames()), "typename base");
                    for (auto q : m.parameters) expect(pool_ok(q, multinames()), "typename parameter");
                    break;
                default: expect(pool_ok(m.name, strings()), "rtqname");
            }
        }
        for (const Method& m : abc.methods) {
            expect(pool_ok(m.return_type, multinames()) && pool_ok(m.name, strings()), "method");
            for (const auto& param : m.params) {
                expect(pool_ok(param.type_name, multinames()), "param type");
                if (param.name) expect(pool_ok(*param.name, strings()), "param name");
                if (param.default_value) value(*param.default_value, "param default");
            }
        }
        for (const Metadata& md : abc.metadata) {
            expect(pool_ok(md.name, strings()), "metadata name");
            for (const auto& item : md.items)
                expect(pool_ok(item.key, strings()) && pool_ok(item.value, strings()), "metadata item");
        }
        for (const Instance& inst : abc.instances) {
            expect(inst.name.value >= 1 && pool_ok(inst.name, multinames()), "instance name");
            // May be 0, for a type without a superclass, whereas the instance name and each
            // interface must be real entries.
            expect(pool_ok(inst.super_name, multinames()), "super name");
            for (auto i : inst.interfaces) expect(i.value >= 1 && pool_ok(i, multinames()), "interface");
            expect(table_ok(inst.init_method, abc.methods.size()), "instance init");
            traits(inst.traits, "instance");
        }
        for (const Class& c : abc.classes) {
            expect(table_ok(c.init_method, abc.methods.size()), "class init");
            traits(c.traits, "class");
        }
        for (const Script& s : abc.scripts) {
            expect(table_ok(s.init_method, abc.methods.size()), "script init");
            traits(s.traits, "script");
        }
        for (std::size_t i = 0; i < abc.method_bodies.size(); ++i) {
            const MethodBody& b = abc.method_bodies[i];
            // Checks the link in the other direction: the method must point back to this very
            // body. If two bodies claimed one method, the single body field could match only one
            // of them.
            expect(abc.methods[b.method.value].body == Index<MethodBody>(std::uint32_t(i)), "body link");
            for (const auto& e : b.exceptions) {
                // The protected range may end exactly at the end of the code, but the handler must
                // start inside it, hence <= for one and < for the other.
                expect(e.from_offset <= e.to_offset && e.to_offset <= b.code.size() && e.target_offset < b.code.size(),
                       "exception range");
                expect(pool_ok(e.type_name, multinames()) && pool_ok(e.variable_name, multinames()), "exception names");
            }
            traits(b.traits, "body");
        }
    }
};

// Decodes a body to its end; returns the instructions with their offsets.
struct Decoded {
    // Offset and instruction pairs in code order, so the next pair's offset is also the end of the
    // current instruction.
    std::vector<std::pair<std::uint32_t, Op>> ops;
    // The same offsets as a set, for testing whether a jump target is an instruction start.
    std::set<std::uint32_t> starts;
    // Empty when the whole body decoded.
    std::string error;
};

// Stops at the first failure and keeps what was decoded before it, so callers that need the whole
// body must look at error.
Decoded decode(const MethodBody& body) {
    Decoded out;
    Reader r(body.code);
    while (!r.empty()) {
        // Taken before read_op moves the cursor. With 20 bytes of code and 15 remaining, the
        // instruction starts at 5.
        const auto at = static_cast<std::uint32_t>(body.code.size() - r.remaining());
        auto op = r.read_op();
        if (!op) {
            out.error = op.error().to_string() + " at " + std::to_string(at);
            break;
        }
        // Recorded only after a successful read, so the offset of a failed instruction is never a
        // valid target.
        out.starts.insert(at);
        out.ops.emplace_back(at, std::move(*op));
    }
    return out;
}

class AbcMovie : public ::testing::TestWithParam<const char*> {};

// Checks each file in three layers: it reads to the last byte, its indices fit their tables, and
// its code decodes into instructions whose operands and jump targets are valid. A failed ASSERT
// ends the test for that movie, as later layers depend on earlier ones.
TEST_P(AbcMovie, EveryFileReadsAndEveryBodyDecodesToItsEnd) {
    const auto blocks = movie_abc(GetParam());
    ASSERT_FALSE(blocks.empty());
    std::size_t bodies = 0;
    for (const auto& block : blocks) {
        Reader reader(block);
        auto abc = reader.read();
        ASSERT_TRUE(abc) << abc.error().to_string();
        // haxe writes nothing after the last body: the reader ends aligned.
        EXPECT_EQ(reader.remaining(), 0u);
        EXPECT_EQ(abc->major_version, 46);
        EXPECT_EQ(abc->minor_version, 16);
        EXPECT_EQ(abc->instances.size(), abc->classes.size());
        EXPECT_FALSE(abc->scripts.empty());

        Checker checker{*abc, {}};
        checker.run();
        // The message is evaluated only when the expectation fails, so front() isn't called on an
        // empty list.
        EXPECT_TRUE(checker.problems.empty()) << checker.problems.front();

        const auto& pool = abc->constant_pool;
        for (const MethodBody& body : abc->method_bodies) {
            ++bodies;
            const Decoded d = decode(body);
            ASSERT_TRUE(d.error.empty()) << d.error;
            ASSERT_FALSE(d.ops.empty());
            // haxe ends some dead code with a jump to the very end of the body.
            auto lands = [&](std::int64_t target) {
                // The sign is tested before the cast, which would otherwise turn -1 into
                // 4294967295.
                return target >= 0 && (d.starts.count(static_cast<std::uint32_t>(target)) == 1 ||
                                       target == static_cast<std::int64_t>(body.code.size()));
            };
            for (std::size_t k = 0; k < d.ops.size(); ++k) {
                const auto [at, op] = d.ops[k];
                // The last instruction has no successor, so its end is the size of the code.
                const std::int64_t end = k + 1 < d.ops.size() ? d.ops[k + 1].first : body.code.size();
                if (auto b = op.get<op::Branch>()) {
                    // Branches count from the end of the instruction: one at 10 that takes four
                    // bytes ends at 14, so an offset of -14 leads to 0.
                    EXPECT_TRUE(lands(end + b->offset)) << op_kind_name(op.kind) << " at " << at;
                } else if (auto ls = op.get<op::LookupSwitch>()) {
                    // Switch offsets count from the start of the instruction instead, so at is the
                    // base, not end.
                    EXPECT_TRUE(lands(at + std::int64_t{(*ls)->default_offset}));
                    for (auto off : (*ls)->case_offsets) EXPECT_TRUE(lands(at + std::int64_t{off}));
                } else if (auto s = op.get<op::PushString>()) {
                    EXPECT_TRUE(s->value.value >= 1 && pool_ok(s->value, pool.strings.size()));
                } else if (auto m = op.get<op::MultinameIndex>()) {
                    EXPECT_TRUE(m->index.value >= 1 && pool_ok(m->index, pool.multinames.size()));
                } else if (auto c = op.get<op::MultinameCall>()) {
                    EXPECT_TRUE(c->index.value >= 1 && pool_ok(c->index, pool.multinames.size()));
                } else if (auto f = op.get<op::MethodIndex>()) {
                    EXPECT_TRUE(table_ok(f->index, abc->methods.size()));
                } else if (auto cl = op.get<op::ClassIndex>()) {
                    EXPECT_TRUE(table_ok(cl->index, abc->classes.size()));
                } else if (auto e = op.get<op::ExceptionIndex>()) {
                    // Handlers are numbered per body, so the table is the body's own and not one
                    // of the file.
                    EXPECT_TRUE(table_ok(e->index, body.exceptions.size()));
                } else if (auto i = op.get<op::PushInt>()) {
                    EXPECT_TRUE(i->value.value >= 1 && pool_ok(i->value, pool.ints.size()));
                } else if (auto dbl = op.get<op::PushDouble>()) {
                    EXPECT_TRUE(dbl->value.value >= 1 && pool_ok(dbl->value, pool.doubles.size()));
                } else if (auto l = op.get<op::U32Index>();
                           l && (op.kind == OpKind::GetLocal || op.kind == OpKind::SetLocal ||
                                 op.kind == OpKind::Kill || op.kind == OpKind::IncLocalI)) {
                    // The test on the kind is needed because a U32Index operand alone doesn't tell
                    // whether its number is a register.
                    EXPECT_LT(l->index, body.num_locals) << op_kind_name(op.kind) << " at " << at;
                }
            }
            for (const auto& e : body.exceptions) {
                // Offsets in the handler table must fall on instruction starts too; the checker
                // tested only their ranges.
                EXPECT_TRUE(lands(e.from_offset) && lands(e.target_offset));
                EXPECT_TRUE(e.to_offset == body.code.size() || lands(e.to_offset));
            }
        }
    }
    // Guards against passing without having looked at enough code, since the loops above accept an
    // empty list of bodies.
    EXPECT_GT(bodies, 10u);
}

INSTANTIATE_TEST_SUITE_P(Haxe, AbcMovie, ::testing::ValuesIn(kMovies));

// The file of the movie's own classes (haxe writes one ABC per movie).
AbcFile read_movie(const char* name) {
    const auto blocks = movie_abc(name);
    // EXPECT rather than ASSERT, because the fatal form returns without a value and can't be used
    // in a function that returns one.
    EXPECT_EQ(blocks.size(), 1u);
    Reader r(blocks.at(0));
    auto abc = r.read();
    EXPECT_TRUE(abc) << abc.error().to_string();
    return std::move(*abc);
}

// Returns the first match by plain name, without its package, or null. The pointer refers into
// abc, so abc must stay alive and unchanged while it is used.
const Instance* find_class(const AbcFile& abc, const std::string& name) {
    for (const auto& inst : abc.instances)
        if (name_of(abc, inst.name) == name) return &inst;
    return nullptr;
}

// A multiset keeps duplicates, so count(kind) tells how often an instruction occurs in the whole
// file. Decode errors aren't reported here; a broken body adds only its leading instructions.
std::multiset<OpKind> all_ops(const AbcFile& abc) {
    std::multiset<OpKind> kinds;
    for (const auto& b : abc.method_bodies)
        for (const auto& [at, op] : decode(b).ops) kinds.insert(op.kind);
    return kinds;
}

TEST(AbcMovieContent, ClassesAndInterfacesKeepTheirShape) {
    const AbcFile abc = read_movie("Classes");
    for (const char* iface : {"Shape", "Named"}) {
        const Instance* i = find_class(abc, iface);
        ASSERT_NE(i, nullptr) << iface;
        EXPECT_TRUE(i->is_interface) << iface;
    }
    const Instance* circle = find_class(abc, "Circle");
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->is_interface);
    EXPECT_EQ(name_of(abc, circle->super_name), "Base");
    std::set<std::string> ifaces;
    // Interfaces are stored as multiname indices, so they go through name_of before comparing.
    for (auto i : circle->interfaces) ifaces.insert(name_of(abc, i));
    EXPECT_TRUE(ifaces.count("Shape"));
    // The property get_name and the overriding describe are methods of Circle.
    std::set<std::string> methods;
    bool override_seen = false;
    for (const Trait& t : circle->traits) {
        // Only plain methods are collected; getters and setters have trait kinds of their own.
        if (t.kind.kind == TraitKind::Kind::Method) methods.insert(name_of(abc, t.name));
        if (name_of(abc, t.name) == "describe") override_seen = t.is_override;
    }
    EXPECT_TRUE(methods.count("get_name") && methods.count("area"));
    EXPECT_TRUE(override_seen);
    // Must come before the next line, which dereferences the result of the same search.
    ASSERT_NE(find_class(abc, "Square"), nullptr);
    EXPECT_EQ(name_of(abc, find_class(abc, "Square")->super_name), "Rect");
}

TEST(AbcMovieContent, ExceptionsHaveTypedHandlersAndCatchScopes) {
    const AbcFile abc = read_movie("Exceptions");
    // haxe catches everything (type *) and tests the type in the handler.
    std::size_t handlers = 0;
    for (const auto& b : abc.method_bodies) {
        // Index 0 is the any type, so this fails as soon as one handler is typed.
        for (const auto& e : b.exceptions) EXPECT_EQ(e.type_name.value, 0u);
        handlers += b.exceptions.size();
    }
    EXPECT_GE(handlers, 3u);
    const auto ops = all_ops(abc);
    EXPECT_GT(ops.count(OpKind::Throw), 0u);
    EXPECT_GT(ops.count(OpKind::LookupSwitch), 0u);
}

TEST(AbcMovieContent, DebugBuildsNameRegistersAndLines) {
    const AbcFile abc = read_movie("ExceptionsDebug");
    std::set<std::string> registers;
    std::size_t lines = 0;
    for (const auto& b : abc.method_bodies)
        for (const auto& [at, op] : decode(b).ops) {
            if (auto d = op.get<op::Debug>()) {
                // Every Debug instruction in this movie must describe a local register, otherwise
                // the register check that follows would mean nothing.
                EXPECT_TRUE(d->is_local_register);
                EXPECT_LT(d->register_, b.num_locals);
                // The name index starts at 1, so 1 is subtracted. An index of 0 would wrap to a
                // huge number, and at() would throw instead of reading out of bounds.
                registers.insert(abc.constant_pool.strings.at(d->register_name.value - 1));
            }
            // Counted by kind alone, as the line number itself isn't needed.
            if (op.kind == OpKind::DebugLine) ++lines;
        }
    // Local variable names of Exceptions.hx.
    for (const char* name : {"out", "start", "pos", "results", "code"}) EXPECT_TRUE(registers.count(name)) << name;
    EXPECT_GT(lines, 50u);
}

TEST(AbcMovieContent, ClosuresAreNewFunctions) {
    const AbcFile abc = read_movie("Closures");
    const auto ops = all_ops(abc);
    // Counts instructions in the code, not closures created when it runs.
    EXPECT_GE(ops.count(OpKind::NewFunction), 5u);
}

TEST(AbcMovieContent, TypedVectorsAreTypeNames) {
    const AbcFile abc = read_movie("Generics");
    std::set<std::string> bases;
    for (const auto& m : abc.constant_pool.multinames)
        if (m.kind == Multiname::Kind::TypeName) {
            // A vector type has exactly one element type, so the parameter list must hold one
            // entry.
            EXPECT_EQ(m.parameters.size(), 1u);
            // Stores the name of the generic type, not of the parameter, so differently typed
            // vectors fall together in the set.
            bases.insert(name_of(abc, m.base_type));
        }
    EXPECT_TRUE(bases.count("Vector"));
    // @:generic makes one class per type argument.
    int stacks = 0;
    // Searching backwards from position 0 makes rfind a prefix test: Stack_Int counts, MyStack_Int
    // doesn't.
    for (const auto& inst : abc.instances)
        if (name_of(abc, inst.name).rfind("Stack_", 0) == 0) ++stacks;
    EXPECT_GE(stacks, 3);
}

TEST(AbcMovieContent, TheLargeMovieHoldsTheStandardLibrary) {
    const AbcFile abc = read_movie("Big");
    // Each name is looked up separately and printed on failure, so one run lists every class that
    // is absent.
    for (const char* name : {"JsonParser", "JsonPrinter", "Serializer", "Template", "Md5", "Sha256", "BalancedTree",
                             "EReg", "Xml", "InflateImpl"})
        EXPECT_NE(find_class(abc, name), nullptr) << name;
    EXPECT_GT(abc.methods.size(), 1000u);
}

}  // namespace

}  // namespace abc_movies_test
