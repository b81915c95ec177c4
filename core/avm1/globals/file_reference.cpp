// flash.net.FileReference and FileReferenceList: filters read from script,
// the host's dialogs, and the loader's futures that fill the object and
// broadcast its events to `_listeners`.
#include "core/avm1/globals/file_reference.hpp"

#include <chrono>

#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/globals/payload_native.hpp"
#include "core/avm1/object_data.hpp"
#include "core/backend/file_dialog.hpp"
#include "core/backend/ui.hpp"
#include "core/loading/file_reference.hpp"
#include "core/player/update_context.hpp"
#include "url/url.hpp"

namespace pennon_core::avm1::globals::file_reference {

namespace {

// The state behind one FileReference object. The constructor attaches it blank,
// init_from_file_selection fills it, and the getters and upload read it. The optional fields let a
// getter tell "not known" from an empty or zero value.
struct FileReferenceData {
    // Set by init_from_file_selection and not cleared afterwards; fr_upload refuses to run until
    // it is true.
    bool initialised = false;
    std::vector<uint8_t> data;
    std::optional<double> size;
    // Null until a selection supplies the time; fr_date_of turns null into undefined.
    Object creation_date;
    std::optional<std::string> creator;
    Object modification_date;
    std::optional<std::string> name;
    std::optional<std::string> post_data;
    std::optional<std::string> type;
    // The two dates are the only references to collected objects here, so both must be visited or
    // the collector could not see that the record still uses them. A new Object field needs a line
    // here too.
    void trace(pennon_gc::Tracer& t) const {
        creation_date.trace(t);
        modification_date.trace(t);
    }
};

// The kind test stands in for the type check that the unchecked cast leaves out, so this kind must
// only ever be attached with a FileReferenceData handle.
std::optional<pennon_gc::Gc<FileReferenceData>> fr_payload(Object o) {
    const NativeObject& n = o.native();
    if (n.kind != NativeObject::Kind::FileReference || !n.handle) return std::nullopt;
    return n.handle.downcast_unchecked<FileReferenceData>();
}

// None: an invalid list.
Result<std::optional<std::vector<pennon_core::FileFilter>>> fr_filters(Activation& a, std::span<const Value> args) {
    using Out = std::optional<std::vector<pennon_core::FileFilter>>;
    std::vector<pennon_core::FileFilter> out;
    // No argument is valid and gives an empty list, which differs from none: browse() goes on to
    // open a dialog, while browse(null) and browse([]) return false.
    if (args.empty()) return Out(out);
    if (!args[0].is_object()) return Out();
    const Object list = args[0].get_object();
    const int32_t length = PENNON_TRY(list.length(a));
    if (length <= 0) return Out();
    for (int32_t i = 0; i < length; ++i) {
        // The length comes from script, so each element is charged as a step, and an error from
        // the count ends the loop.
        PENNON_TRY_VOID(a.context().count_steps(1));
        const Value e = PENNON_TRY(list.get(AvmString::new_utf8(a.gc(), std::to_string(i)), a));
        if (!e.is_object()) return Out();
        const Object f = e.get_object();
        // Reads an own property only; an inherited one counts as missing. A read that fails also
        // counts as missing, whereas a failed string coercion below goes back to the caller.
        auto own = [&](const char* n) -> std::optional<Value> {
            const WStr key = WStr::from_latin1(n);
            if (!f.has_own_property(a, key)) return std::nullopt;
            auto v = f.get(AvmString::new_ascii_static(a.gc(), n), a);
            if (!v) return std::nullopt;
            return *v;
        };
        const auto description = own("description"), extension = own("extension"), mac = own("macType");
        if (!description || !extension) return Out();
        const std::string d = text_utf8(PENNON_TRY(description->coerce_to_string(a)).as_wstr());
        const std::string x = text_utf8(PENNON_TRY(extension->coerce_to_string(a)).as_wstr());
        // One bad entry rejects the whole list: with three filters of which the second has an
        // empty extension, the caller gets none and not the other two.
        if (d.empty() || x.empty()) return Out();
        pennon_core::FileFilter filter{d, x, std::nullopt};
        // macType is optional and, unlike the two fields above, may be empty.
        if (mac) filter.mac_type = text_utf8(PENNON_TRY(mac->coerce_to_string(a)).as_wstr());
        out.push_back(std::move(filter));
    }
    return Out(out);
}

// An absent string becomes undefined, but a present empty one stays an empty string.
Value fr_text(Activation& a, const std::optional<std::string>& s) {
    return s ? Value::string(AvmString::new_utf8(a.gc(), *s)) : Value();
}

using Payload = pennon_gc::Gc<FileReferenceData>;

// Adapts a native that takes the record as a parameter to the plain native signature, so the
// functions below do no payload lookup of their own.
template <PayloadNative<FileReferenceData> F>
constexpr NativeFunction on_file = on_payload<FileReferenceData, NativeObject::Kind::FileReference, F>;

// The file's figures, undefined until a file is chosen.
template <std::optional<std::string> FileReferenceData::*Field>
Result<Value> fr_text_of(Activation& a, Object, Payload p, std::span<const Value>) {
    return fr_text(a, (*p).*Field);
}

// The test is on presence, not value, so a file of zero bytes reports 0 and not undefined.
Result<Value> fr_size(Activation&, Object, Payload p, std::span<const Value>) {
    return p->size ? Value::number(*p->size) : Value();
}

// The member pointer picks the field at compile time, so one body serves both date getters.
template <Object FileReferenceData::*Field>
Result<Value> fr_date_of(Activation&, Object, Payload p, std::span<const Value>) {
    const Object date = (*p).*Field;
    return date ? Value::object(date) : Value();
}

// Reads as an empty string before any assignment, where the other getters give undefined.
Result<Value> fr_get_post_data(Activation& a, Object, Payload p, std::span<const Value>) {
    return Value::string(AvmString::new_utf8(a.gc(), p->post_data.value_or("")));
}

// The coercion can run script or fail, so it finishes before the record is written; on failure the
// old value stays.
Result<Value> fr_set_post_data(Activation& a, Object, Payload p, std::span<const Value> args) {
    const AvmString s = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    p.write(a.gc()).post_data = text_utf8(s.as_wstr());
    return Value();
}

Result<Value> fr_browse(Activation& a, Object this_obj, Payload, std::span<const Value> args) {
    auto* ctx = update_of(a);
    // Filters are read before the context is tested, so the script's getters and coercions run,
    // and their errors surface, even when no dialog can be shown.
    const auto filters = PENNON_TRY(fr_filters(a, args));
    if (!filters || !ctx) return Value::boolean(false);
    auto dialog = ctx->ui.display_file_open_dialog(*filters);
    if (!dialog) return Value::boolean(false);
    // Returning true only says that the dialog was opened. The choice arrives later, through the
    // future, which is given this object.
    ctx->navigator.spawn_future(
        pennon_loading::select_file_dialog_avm1(*ctx, this_obj.ptr().erase(), std::move(*dialog)));
    return Value::boolean(true);
}

Result<Value> fr_upload(Activation& a, Object this_obj, Payload p, std::span<const Value> args) {
    auto* ctx = update_of(a);
    if (!p->initialised || args.empty()) return Value::boolean(false);
    const std::string url = text_utf8(PENNON_TRY(args[0].coerce_to_string(a)).as_wstr());
    auto parsed = pennon_url::Url::parse(url);
    // Only http and https go through: an ftp URL returns false even if it parses.
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return Value::boolean(false);
    std::string field = "Filedata";
    // Null or undefined keeps the default field name, while an empty string replaces it.
    if (args.size() > 1 && !args[1].is_nullish()) field = text_utf8(PENNON_TRY(args[1].coerce_to_string(a)).as_wstr());
    if (!ctx) return Value::boolean(false);
    // The record is read after both coercions, because they can run script that changes it, for
    // instance by assigning postData.
    const auto& now = *p;
    ctx->navigator.spawn_future(pennon_loading::upload_file(*ctx, this_obj.ptr().erase(), url, now.data,
                                                            now.name.value_or("file"), field, now.post_data));
    return Value::boolean(true);
}

// Needs no chosen file, so the record goes unused, and the scheme is not restricted as it is in
// fr_upload.
Result<Value> fr_download(Activation& a, Object this_obj, Payload, std::span<const Value> args) {
    auto* ctx = update_of(a);
    if (args.empty()) return Value::boolean(false);
    const std::string url = text_utf8(PENNON_TRY(args[0].coerce_to_string(a)).as_wstr());
    auto parsed = pennon_url::Url::parse(url);
    if (!parsed) return Value::boolean(false);
    std::string name;
    // The argument count decides, not the value: an explicit undefined as second argument is
    // coerced to text and used as the name.
    if (args.size() == 1) {
        const std::string path = parsed->path();
        // The suggested name is what follows the last slash: the path /a/b.txt has it at 2 and
        // gives b.txt, and a path ending in a slash gives an empty name.
        const size_t slash = path.rfind('/');
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    } else {
        name = text_utf8(PENNON_TRY(args[1].coerce_to_string(a)).as_wstr());
    }
    const std::string host = parsed->host() && !parsed->host()->empty() ? *parsed->host() : "<unknown domain>";
    if (!ctx) return Value::boolean(false);
    auto dialog = ctx->ui.display_file_save_dialog(name, "Select location for download from " + host);
    if (!dialog) return Value::boolean(false);
    ctx->navigator.spawn_future(
        pennon_loading::download_file_dialog(*ctx, this_obj.ptr().erase(), std::move(*dialog), url));
    return Value::boolean(true);
}

Result<Value> fr_cancel(Activation& a, Object, std::span<const Value>) {
    stub_method(a, "FileReference", "cancel");
    return Value();
}

// Registered without on_file, since a list object carries no FileReferenceData; the future gets
// the bare object.
Result<Value> fr_list_browse(Activation& a, Object this_obj, std::span<const Value> args) {
    auto* ctx = update_of(a);
    const auto filters = PENNON_TRY(fr_filters(a, args));
    if (!filters || !ctx) return Value::boolean(false);
    auto dialog = ctx->ui.display_file_open_dialog_multiple(*filters);
    if (!dialog) return Value::boolean(false);
    ctx->navigator.spawn_future(
        pennon_loading::select_multi_file_dialog_avm1(*ctx, this_obj.ptr().erase(), std::move(*dialog)));
    return Value::boolean(true);
}

Result<Value> fr_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    // Running the constructor again on the same object attaches a new blank record, so an earlier
    // selection is no longer reachable through it.
    const auto data = a.gc().alloc<FileReferenceData>(FileReferenceData{});
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::FileReference, data.erase()));
    object::define_listeners(a, this_obj, {}, attr::DONT_ENUM | attr::DONT_DELETE);
    return Value::object(this_obj);
}

// Sets up listeners only; there is no native payload to attach.
Result<Value> fr_list_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    object::define_listeners(a, this_obj, {}, attr::DONT_ENUM | attr::DONT_DELETE);
    return Value::object(this_obj);
}

// Builds the date object directly, without calling the script-visible Date constructor. If Date or
// its prototype cannot be found as plain data, the object is made without a prototype.
Object fr_date(Activation& a, std::chrono::system_clock::time_point t) {
    std::optional<Value> proto;
    if (auto global = a.host().global_object(a.swf_version()))
        if (auto date = global->get_data(WStr::from_latin1("Date"), a.swf_version()); date && date->is_object())
            proto = date->get_object().get_data(WStr::from_latin1("prototype"), a.swf_version());
    // The cast drops fractions of a millisecond: 1,234,567 microseconds after the epoch become
    // 1234.
    const double ms =
        static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    return Object::new_impl(a.gc(), proto, NativeObject::date(ms));
}

}  // namespace

bool init_from_file_selection(Activation& a, Object object, const pennon_core::FileDialogSelection& selection) {
    const auto payload = fr_payload(object);
    if (!payload) return false;
    auto& d = payload->write(a.gc());
    d.initialised = true;
    // Figures the selection lacks leave their fields as they were, while the name and contents are
    // replaced each time.
    if (auto t = selection.creation_time()) d.creation_date = fr_date(a, *t);
    if (auto t = selection.modification_time()) d.modification_date = fr_date(a, *t);
    d.name = selection.file_name();
    if (auto s = selection.size()) d.size = static_cast<double>(*s);
    if (auto t = selection.file_type()) d.type = *t;
    if (auto c = selection.creator()) d.creator = *c;
    // The bytes are kept in the record, which is where fr_upload takes them from.
    d.data = selection.contents();
    return true;
}

namespace {

// cancel is the one entry not wrapped in on_file, so it runs without a record. postData is the one
// name with a setter.
constexpr Member kMembers[] = {
    getter("name", on_file<fr_text_of<&FileReferenceData::name>>, attr::DONT_ENUM),
    getter("type", on_file<fr_text_of<&FileReferenceData::type>>, attr::DONT_ENUM),
    getter("size", on_file<fr_size>, attr::DONT_ENUM),
    getter("modificationDate", on_file<fr_date_of<&FileReferenceData::modification_date>>, attr::DONT_ENUM),
    getter("creationDate", on_file<fr_date_of<&FileReferenceData::creation_date>>, attr::DONT_ENUM),
    getter("creator", on_file<fr_text_of<&FileReferenceData::creator>>, attr::DONT_ENUM),
    getter("postData", on_file<fr_get_post_data>, attr::DONT_ENUM),
    setter("postData", on_file<fr_set_post_data>),
    method("browse", on_file<fr_browse>, attr::DONT_ENUM),
    method("upload", on_file<fr_upload>, attr::DONT_ENUM),
    method("download", on_file<fr_download>, attr::DONT_ENUM),
    method("cancel", fr_cancel, attr::DONT_ENUM),
};

constexpr Member kListMembers[] = {method("browse", fr_list_browse, attr::DONT_ENUM)};

}  // namespace

// Call and construct share one function, so the body is the same with or without new.
constexpr ClassBinding binding{
    .name = "FileReference", .call = fr_constructor, .construct = fr_constructor, .prototype = kMembers};
constexpr ClassBinding list_binding{.name = "FileReferenceList",
                                    .call = fr_list_constructor,
                                    .construct = fr_list_constructor,
                                    .prototype = kListMembers};

}  // namespace pennon_core::avm1::globals::file_reference
