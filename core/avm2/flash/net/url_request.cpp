/*
 * Turns a script's request object into the record the navigator sends. It reads the object's slots
 * by index, converts each needed value with the machine's ToString, and picks between a query on
 * the URL and a POST body. The conversions can run script code and can throw, so a failure at any
 * step ends the whole build with that error and no request is returned.
 */
#include "core/avm2/flash/net/url_request.hpp"

#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_avm2_flash {
namespace {

// URLRequestHeader's.
enum UrlHeaderSlot : std::size_t { kHeaderName, kHeaderValue };

avm2::Value slot_of(avm2::Object o, std::size_t i) { return url_request_slot(o, i); }
avm2::Result<std::string> string_of(avm2::Context& cx, avm2::Value v) { return url_request_text(cx, v); }

// Headers in order of first appearance; a repeated name takes the later value.
avm2::Result<std::vector<std::pair<std::string, std::string>>> headers_of(avm2::Context& cx, avm2::Value list) {
    std::vector<std::pair<std::string, std::string>> out;
    // A value that is not an Array, null included, means no headers rather than an error.
    if (!list.is_object() || list.as_object().kind != avm2::ObjectKind::ArrayObject) return out;
    const avm2::Class header_class = builtin_class(cx, "flash.net.URLRequestHeader");
    const avm2::Object array = list.as_object();
    // The length is read once, so elements that a conversion below pushes past it are not visited.
    const std::uint64_t n = avm2::array_data(array).array.borrow()->length();
    for (std::uint64_t i = 0; i < n; ++i) {
        // Scripts run below (string conversions): read the element afresh each time.
        const auto item = avm2::array_data(array).array.borrow()->get(i);
        // Holes and elements of other types are skipped without an error.
        if (!item || !item->is_object() || !avm2::is_of_type(item->as_object(), header_class)) continue;
        auto name = PENNON_TRY(string_of(cx, slot_of(item->as_object(), kHeaderName)));
        auto value = PENNON_TRY(string_of(cx, slot_of(item->as_object(), kHeaderValue)));
        // Names compare byte for byte, so "Accept" and "accept" stay two entries. A:1, B:2, A:3
        // comes out as A:3, B:2.
        auto same = std::find_if(out.begin(), out.end(), [&](const auto& h) { return h.first == name; });
        if (same != out.end()) same->second = std::move(value);
        else out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

}  // namespace

avm2::Value url_request_slot(avm2::Object request, std::size_t index) {
    const auto& slots = request.ptr->slots;
    return index < slots.size() ? slots[index] : avm2::Value::undefined();
}

avm2::Result<std::string> url_request_text(avm2::Context& cx, avm2::Value v) {
    auto s = PENNON_TRY(avm2::to_string_full(*cx.machine, v));
    return utf8(s);
}

avm2::Result<pennon_core::Request> request_from_url_request(avm2::Context& cx, avm2::Object request) {
    const avm2::Value url_value = slot_of(request, kUrl);
    // Only null and undefined are refused; an empty string passes as a URL.
    if (url_value.is_null() || url_value.is_undefined())
        return std::unexpected(
            avm2::Error::make(avm2::ErrorClass::TypeError, 2007, {pennon_wstr::WStr::from_latin1("url")}));
    auto url = PENNON_TRY(string_of(cx, url_value));
    auto method = PENNON_TRY(string_of(cx, slot_of(request, kMethod)));
    auto headers = PENNON_TRY(headers_of(cx, slot_of(request, kRequestHeaders)));
    // Just these two spellings select a POST; "Post" takes the query path below.
    const bool post = method == "POST" || method == "post";

    pennon_core::Request out = pennon_core::Request::get(std::move(url));
    out.headers = std::move(headers);
    const avm2::Value data = slot_of(request, kData);
    if (data.is_null() || data.is_undefined()) return out;
    if (!post) {
        auto query = PENNON_TRY(string_of(cx, data));
        // "a.php" with data "x=1" becomes "a.php?x=1"; a URL that already holds a '?' gets no
        // second one.
        if (out.url.find('?') == std::string::npos) out.url += '?';
        out.url += query;
        return out;
    }
    // Converted before the byte storage is borrowed, so no script runs while the borrow is held.
    auto content_type = PENNON_TRY(string_of(cx, slot_of(request, kContentType)));
    std::vector<std::uint8_t> body;
    if (data.is_object() && data.as_object().kind == avm2::ObjectKind::ByteArrayObject) {
        const auto storage = avm2::byte_array_data(data.as_object()).storage.borrow();
        // The bytes are copied, so later script writes to the ByteArray do not change the request.
        body.assign(storage->bytes().begin(), storage->bytes().end());
    } else {
        auto text = PENNON_TRY(string_of(cx, data));
        body.assign(text.begin(), text.end());
    }
    // An empty body goes as a GET.
    if (body.empty()) return out;
    out.method = pennon_core::NavigationMethod::Post;
    out.body = std::make_pair(std::move(body), std::move(content_type));
    return out;
}

}  // namespace pennon_avm2_flash
