/*
 * Runs the ABC code of one SWF in a new machine and returns what it printed, logged and failed
 * with. read_movie gathers the code blocks and the document class name; run_movie builds the
 * context, clock, stack guard and display list, runs the blocks in file order and then constructs
 * the document class. The first error ends the run, and its text goes into the outcome. The
 * machine holds pointers to objects on run_movie's stack, and two small scope objects copy results
 * out on each way of leaving, so the order of the declarations there matters.
 */
#include "harness.hpp"

#include <pthread.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/activation.hpp"
#include "core/avm2/run/do_abc.hpp"
#include "core/avm2/run/natives.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/tests/strings_arena.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vtable.hpp"
#include "core/common/string_context.hpp"
#include "fake_display.hpp"
#include "swf/avm2/read.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/text.hpp"
#include "wstr/utf8.hpp"

namespace avm2_run {

using namespace pennon_core::avm2;
using pennon_common::avm_string::StringContext;

namespace {

// Appends to a vector owned by the caller, which has to outlive it. A trace with line breaks in it
// stays one entry.
struct Collect : TraceSink {
    std::vector<std::string>& out;
    explicit Collect(std::vector<std::string>& o) : out(o) {}
    void line(std::string_view text) override { out.emplace_back(text); }
};

// The native stack of the thread, measured from the first call: movie
// methods stop at 6 MiB used, builtin methods and natives at 6.5 MiB; on a
// thread with more stack free, 2 MiB above its end (sanitizer builds take
// bigger frames, and their tests give deep runs a bigger stack).
struct AddressCheck : NativeStackCheck {
    uintptr_t base;
    size_t soft = 6u << 20;
    AddressCheck() {
        // The constructor's own frame is the zero mark, so stack already in use by the callers is
        // not counted against the run.
        base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        pthread_attr_t attr;
        // If the thread's stack cannot be measured, the 6 MiB default stays.
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
        void* low = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &low, &size) == 0) {
            const auto bottom = reinterpret_cast<uintptr_t>(low);
            // With 16 MiB between the base and the stack's low end, soft becomes 14 MiB. With
            // exactly 8 MiB the test fails and 6 MiB stays. The comparison with bottom comes first
            // because the subtraction is unsigned and would wrap.
            if (base > bottom && base - bottom > soft + (2u << 20)) soft = base - bottom - (2u << 20);
        }
        pthread_attr_destroy(&attr);
    }
    size_t used() const noexcept {
        const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        // The stack grows downward, so deeper calls have lower addresses. A call from a frame
        // above the base counts as 0 instead of wrapping to a huge number.
        return here < base ? base - here : 0;
    }
    bool below_soft_line() noexcept override { return used() > soft; }
    // Sets 128 KiB aside and allows one level of nesting for each KiB left below the soft line, up
    // to 1024. With 640 KiB free that is 512 levels; with 6 MiB free the cap applies; with 128 KiB
    // or less it is 0.
    uint32_t amf_depth_limit() noexcept override {
        const size_t free = used() < soft ? soft - used() : 0;
        return static_cast<uint32_t>(std::min<size_t>(free > (128u << 10) ? (free - (128u << 10)) / 1024 : 0, 1024));
    }
    bool below_hard_line() noexcept override { return used() > soft + (512u << 10); }
};

// The clock of flash.utils.getTimer: the running movie's start and time.
struct TimerClock {
    // Null until run_movie sets it, and get_timer calls it without a check, so getTimer works just
    // on a thread where run_movie has set the clock.
    std::chrono::nanoseconds (*now)() = nullptr;
    std::chrono::nanoseconds start{0};
};
// One per thread, so movies running on different threads do not move each other's start time.
thread_local TimerClock timer_clock;

std::chrono::nanoseconds steady_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// Milliseconds since the movie started, as the player counts them.
Result<Value> get_timer(Context&, Value, std::span<const Value>) {
    const auto since = timer_clock.now() - timer_clock.start;
    // The mask keeps the low 31 bits, so the result is never negative: after 2147483647 ms, about
    // 24.8 days, the count starts again at 0.
    return Value::integer(
        static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count() & 0x7FFFFFFF));
}

// The library's stubs: the player counts them; here they do nothing.
Result<Value> stub(Context&, Value, std::span<const Value>) { return Value::undefined(); }

// The machine's tables with the player's functions that need no display
// list: getTimer, and the stubs (describeType reaches one).
const NativeTables& harness_native_tables() {
    static const NativeTables tables = [] {
        NativeTables t = run_native_tables();
        const std::pair<std::string_view, NativeMethod> hosts[] = {
            {"flash.utils::getTimer", &get_timer},   {"__pennon__::stub_method", &stub},
            {"__pennon__::stub_getter", &stub},      {"__pennon__::stub_setter", &stub},
            {"__pennon__::stub_constructor", &stub},
        };
        // A name that the builtin method index does not know is passed over without an error.
        for (const auto& [name, host] : hosts)
            if (auto i = pennon_core::avm2::builtin::native_method_index(name)) t.methods[*i].host = host;
        return t;
    }();
    return tables;
}

// Definitions of the player's library that the library here does not have
// yet: empty dynamic classes under those names, in a script of their own.
void stand_in_definitions(Avm2& m) {
    Context& cx = m.cx;
    pennon_gc::Mutation& mc = cx.mc();
    const std::pair<const char*, const char*> names[] = {{"", "Date"}, {"flash.text", "TextField"}};
    const Object global = new_object(cx, cx.object_class_object);
    const Script script = Script::make(mc, ScriptData{global, cx.builtin_domain, Method(), {}, true});
    for (const auto& [pkg, local] : names) {
        const Namespace ns =
            Namespace::make_public(mc, cx.strings.intern_wstr(WStr::from_latin1(pkg)), ApiVersion::AllVersions);
        const AvmAtom name = cx.strings.intern_wstr(WStr::from_latin1(local));
        if (domain_get_defining_script(cx.builtin_domain, Multiname::plain(ns, name))) continue;
        ClassData d;
        d.name = QName{ns, name};
        d.super_class = cx.object_class;
        d.traits = std::vector<Trait>{};
        d.instance_init = cx.object_class->instance_init;
        const Class c = Class::make(mc, std::move(d));
        ClassData cd;
        cd.name = QName{ns, name};
        cd.super_class = cx.class_class;
        cd.traits = std::vector<Trait>{};
        cd.instance_init = cx.object_class->instance_init;
        // Has to come before the vtables are set up, because c->c_class() below reads the link
        // made here.
        link_classes(mc, c, Class::make(mc, std::move(cd)));
        (void)init_vtable_with_interfaces(cx, c, {});
        (void)init_vtable_with_interfaces(cx, c->c_class(), {});
        domain_export_class(mc, cx.builtin_domain, c->name, c);
        const ClassObject co = class_object_partial(cx, c, cx.object_class_object, m.builtin_outer);
        // The class object is stored on the script's global and the name is then exported with
        // that script. A lookup needs both: the domain gives the script, and the value is read
        // from its global.
        set_dynamic_property(mc, global, name, Value::object(as_object(co)));
        domain_export_definition(mc, cx.builtin_domain, QName{ns, name}, script);
    }
}

}  // namespace

Movie read_movie(const std::string& path) {
    Movie movie;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> swf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto buf = swf::read::decompress_swf(swf);
    // A file that cannot be decompressed gives an empty Movie, which run_swf reports as having no
    // ABC.
    if (!buf) return movie;
    movie.version = buf->header.header.version;
    swf::read::Reader reader(buf->data, buf->header.header.version);
    (void)swf::tag_utils::decode_tags(
        reader, [&](swf::read::Reader& body, swf::TagCode code, uint32_t) -> swf::tag_utils::HandlerResult {
            if (code == swf::TagCode::End) return swf::tag_utils::ControlFlow::Exit;
            if (code == swf::TagCode::DoAbc) {
                auto bytes = body.read_to_end();
                movie.abc.emplace_back(bytes.begin(), bytes.end());
                // DoABC has no flags field. The 0 keeps abc_flags as long as abc, since run_movie
                // reads both with the same index.
                movie.abc_flags.push_back(0);
            } else if (code == swf::TagCode::DoAbc2) {
                // A tag that cannot be read adds to neither vector, so the two stay in step.
                if (auto tag = body.read_do_abc_2()) {
                    movie.abc.emplace_back(tag->data.begin(), tag->data.end());
                    movie.abc_flags.push_back(tag->flags);
                }
            } else if (code == swf::TagCode::SymbolClass) {
                // In a SymbolClass tag the character id 0 stands for the movie itself, so its
                // class is the document class. If several links have id 0, the last one read
                // stays.
                if (auto links = body.read_symbol_class())
                    for (const auto& l : *links)
                        if (l.id == 0)
                            movie.document_class.assign(reinterpret_cast<const char*>(l.class_name.data()),
                                                        l.class_name.size());
            }
            return swf::tag_utils::ControlFlow::Continue;
        });
    return movie;
}

Outcome run_swf(const std::string& path, const Options& options) {
    const Movie movie = read_movie(path);
    if (movie.abc.empty()) {
        Outcome out;
        out.uncaught = "no ABC in " + path;
        return out;
    }
    return run_movie(movie, options);
}

Outcome run_movie(const Movie& movie, const Options& options) {
    set_error_message_table(&error_message_text);
    Outcome out;
    avm2_test::with_strings_arena([&](pennon_gc::Mutation& mc, StringContext& strings) {
        Context cx{strings};
        cx.natives = &harness_native_tables();
        timer_clock.now = options.now ? options.now : &steady_now;
        // Read through the clock chosen on the line before, so that getTimer counts from the same
        // source and starts near 0.
        timer_clock.start = timer_clock.now();
        cx.swf_version = movie.version;
        // The movie's names are in its own version, as a player defines them.
        cx.root_version = pennon_core::avm2::swf_api_version(movie.version, false);
        cx.player_version = options.player_version;
        cx.debugger_player = options.debugger_player;
        Avm2 m(cx);
        Collect sink(out.lines);
        // Made inside the arena callback, so the stack budget is measured from about here.
        AddressCheck guard;
        m.trace_sink = &sink;
        m.stack_check = &guard;
        m.optimize = options.optimize;
        m.max_duration = options.time_limit;
        // Zero leaves the machine's own setting alone.
        if (options.collect_every) m.collect_every = options.collect_every;
        // The destructor copies the count on the early returns too. It is declared after m, so it
        // runs while m still exists.
        struct Collections {
            const Avm2& m;
            uint64_t& out;
            ~Collections() { out = m.collections_within; }
        } collections{m, out.collections_within};
        if (options.now) m.now = options.now;
        stand_in_definitions(m);
        FakeDisplay display;
        display.install(m);
        // Declared after display for the same reason: it moves the log lines out before display is
        // destroyed.
        struct LogOut {
            FakeDisplay& d;
            std::vector<std::string>& out;
            ~LogOut() { out = std::move(d.log_lines); }
        } log_out{display, out.log};
        // The blocks share this one domain, and the document class is looked up in it once they
        // have run.
        const Domain stage = movie_domain(mc, cx.builtin_domain);
        const auto report = [&](Error& e) { out.uncaught = describe_error(m, e); };
        for (size_t i = 0; i < movie.abc.size(); ++i) {
            auto entry = do_abc(m, movie.abc[i], std::nullopt, movie.abc_flags[i], stage);
            if (!entry) return report(entry.error());
            // A block may load without giving a script to run; there is then nothing to
            // initialise.
            if (*entry)
                if (auto r = ensure_script_initialized(m, **entry); !r) return report(r.error());
        }
        // A movie without a document class has ended normally once its scripts have run.
        if (movie.document_class.empty()) return;
        // "a.b.C" names class C of package a.b.
        const std::string& full = movie.document_class;
        // A name without a dot, such as Main, gets the empty package and is used whole as the
        // local name.
        const size_t dot = full.rfind('.');
        const std::string pkg = dot == std::string::npos ? "" : full.substr(0, dot);
        const std::string local = dot == std::string::npos ? full : full.substr(dot + 1);
        const Namespace ns =
            Namespace::make_public(mc, strings.intern_wstr(pennon_wstr::WString::from_utf8(pkg)), cx.root_version);
        const Multiname name = Multiname::plain(ns, strings.intern_wstr(pennon_wstr::WString::from_utf8(local)));
        const auto def = domain_get_defining_script(stage, name);
        if (!def) {
            out.uncaught = "document class " + full + " is not defined";
            return;
        }
        // The class may be defined by a script other than the ones run above, so that script is
        // initialised before the class is read from its global.
        if (auto r = ensure_script_initialized(m, def->second); !r) return report(r.error());
        auto cls = get_property_value(m, Value::object(def->second->global), name);
        if (!cls) return report(cls.error());
        if (auto r = construct_value(m, *cls, {}); !r) return report(r.error());
    });
    // By now the callback has returned and its scope objects have filled in the log and the
    // collection count.
    return out;
}

}  // namespace avm2_run
