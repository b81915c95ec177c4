// TextSnapshot: the static texts of one clip, taken once at construction,
// counted, read and searched by one running character index.
#include <climits>

#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/text_classes.hpp"
#include "core/display/static_text.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::text_snapshot {

namespace {

using pennon_wstr::WString;
using K = NativeObject::Kind;
using pennon_display::TextSnapshot;

// Lets script count, read and search the characters of a clip's static texts. The constructor
// builds the snapshot and stores it in the script object under a kind tag, and getCount, getText
// and findText fetch it again through that tag on each call. An object without a snapshot gets
// undefined from them, so construction with a usable clip has to come first. The selection, hit
// test and run info members only pass their name to a stub and answer undefined.
std::optional<pennon_gc::Gc<TextSnapshot>> snapshot_cell_of(Object o) {
    const NativeObject& n = o.native();
    if (n.kind != K::TextSnapshot) return std::nullopt;
    // The downcast checks nothing itself; the kind test above is what makes it valid.
    return n.handle.downcast_unchecked<TextSnapshot>();
}

// Folds only A to Z, so 'Q' (81) becomes 'q' (113), while accented and other non-ASCII letters
// stay as they are and still compare by case.
uint16_t snap_lower_ascii(uint16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<uint16_t>(c + 32) : c; }

Result<Value> snap_get_count(Activation&, Object self, std::span<const Value> args) {
    const auto s = snapshot_cell_of(self);
    // One surplus argument is enough to turn the count into undefined.
    if (!s || !args.empty()) return Value();
    return Value::number((*s)->total_len());
}

Result<Value> snap_get_text(Activation& a, Object self, std::span<const Value> args) {
    const auto s = snapshot_cell_of(self);
    if (!s || args.size() < 2 || args.size() > 3) return Value();
    // Both bounds are coerced before the emptiness check below, so an error from either coercion
    // surfaces even for an empty snapshot.
    const int32_t from = PENNON_TRY(args[0].coerce_to_i32(a));
    const int32_t to = PENNON_TRY(args[1].coerce_to_i32(a));
    const bool line_endings = ParametersExt(args).get_bool(a, 2);
    // An empty snapshot answers an empty string for any range, without asking get_text.
    if ((*s)->total_len() == 0) return Value::string(AvmString::new_ascii_static(a.gc(), ""));
    const WString text = (*s)->get_text(from, to, line_endings);
    return Value::string(AvmString::make(a.gc(), text.as_wstr()));
}

Result<Value> snap_find_text(Activation& a, Object self, std::span<const Value> args) {
    const auto s = snapshot_cell_of(self);
    if (!s || args.size() != 3) return Value();
    const int32_t start = PENNON_TRY(args[0].coerce_to_i32(a));
    const AvmString needle_s = PENNON_TRY(args[1].coerce_to_string(a));
    const bool case_sensitive = args[2].as_bool(a.swf_version());
    const WStr needle = needle_s;
    // An empty needle has to be refused here, as std::search would report it as a match at the
    // very start.
    if (start < 0 || needle.len() == 0) return Value::number(-1);
    std::vector<uint16_t> hay;
    for (const auto& e : (*s)->entries()) {
        // The end is exclusive. With "Hello" at 0 and "World" at 5, a start of 7 skips the first
        // entry (5 <= 7) and takes the second from offset 2, so hay holds "rld". Entries are
        // joined without a separator, so a match may span two of them.
        const uint32_t end = e.first + e.chars.len();
        if (end <= static_cast<uint32_t>(start)) continue;
        const uint32_t from = static_cast<uint32_t>(start) > e.first ? static_cast<uint32_t>(start) - e.first : 0;
        for (uint32_t i = from; i < e.chars.len(); ++i) hay.push_back(e.chars.as_wstr().at(i));
    }
    std::vector<uint16_t> n;
    for (uint32_t i = 0; i < needle.len(); ++i) n.push_back(needle.at(i));
    // Both sides are folded, since folding only one would miss equal letters.
    if (!case_sensitive) {
        for (auto& c : hay) c = snap_lower_ascii(c);
        for (auto& c : n) c = snap_lower_ascii(c);
    }
    const auto it = std::search(hay.begin(), hay.end(), n.begin(), n.end());
    if (it == hay.end()) return Value::number(-1);
    // hay begins at the start index, so the offset of the match is added back: "ld" in "rld" is at
    // 1, which gives 7 + 1 = 8. The sum is made in double so that it cannot overflow, and a result
    // above INT32_MAX counts as not found.
    const double found = static_cast<double>(start) + static_cast<double>(it - hay.begin());
    return Value::number(found > INT32_MAX ? -1 : found);
}

Result<Value> snap_stub_member(Activation& a, const char* name) {
    stub_method(a, "TextSnapshot", name);
    return Value();
}

// Each use defines one function with the signature the member table expects; the object and the
// arguments are ignored.
#define PENNON_SNAPSHOT_STUB(fn, name) \
    Result<Value> fn(Activation& a, Object, std::span<const Value>) { return snap_stub_member(a, name); }
PENNON_SNAPSHOT_STUB(set_selected, "setSelected")
PENNON_SNAPSHOT_STUB(get_selected, "getSelected")
PENNON_SNAPSHOT_STUB(get_selected_text, "getSelectedText")
PENNON_SNAPSHOT_STUB(hit_test_text_near_pos, "hitTestTextNearPos")
PENNON_SNAPSHOT_STUB(set_select_color, "setSelectColor")
PENNON_SNAPSHOT_STUB(get_text_run_info, "getTextRunInfo")
#undef PENNON_SNAPSHOT_STUB

Result<Value> snap_constructor(Activation& a, Object self, std::span<const Value> args) {
    // The object is returned in every case short of a coercion error, but without a snapshot when
    // the argument count is wrong or the target is not a movie clip.
    if (args.size() != 1) return Value::object(self);
    const auto target = PENNON_TRY(args[0].coerce_to_object(a));
    const auto clip = target ? display_of(*target) : std::nullopt;
    auto* ctx = update_of(a);
    if (!clip || clip->kind() != pennon_display::Kind::MovieClip || !ctx) return Value::object(self);
    const auto snapshot = TextSnapshot::make(*ctx, *clip);
    self.set_native(a.gc(), NativeObject::with_handle(K::TextSnapshot, snapshot.erase()));
    return Value::object(self);
}

}  // namespace

namespace {

constexpr Member kMembers[] = {
    method("getCount", snap_get_count, attr::VERSION_6),
    method("setSelected", set_selected, attr::VERSION_6),
    method("getSelected", get_selected, attr::VERSION_6),
    method("getText", snap_get_text, attr::VERSION_6),
    method("getSelectedText", get_selected_text, attr::VERSION_6),
    method("hitTestTextNearPos", hit_test_text_near_pos, attr::VERSION_6),
    method("findText", snap_find_text, attr::VERSION_6),
    method("setSelectColor", set_select_color, attr::VERSION_6),
    method("getTextRunInfo", get_text_run_info, attr::VERSION_6),
};

}  // namespace

// A plain call and new run the same function.
constexpr ClassBinding binding{
    .name = "TextSnapshot", .call = snap_constructor, .construct = snap_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::text_snapshot
