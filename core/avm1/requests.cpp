/*
 * Turns a script object into a navigation request: its enumerable properties become UTF-8 pairs,
 * the pairs become one form-encoded string, and the method decides whether that string extends the
 * URL or fills the body. The pair list and the encoder can also be used on their own. Reading and
 * converting properties may run script, which is why the activation is passed along.
 */
#include "core/avm1/requests.hpp"

#include "core/avm1/actions.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/scope.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1 {

namespace {

std::string request_utf8(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

void form_encode_into(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        // Without the unsigned cast, a byte from 0x80 up could be negative and c >> 4 would index
        // before kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                           c == '-' || c == '.' || c == '_';
        if (plain) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            // Escapes are per byte, not per character: '&' (0x26) gives %26, while an e with acute
            // accent is two UTF-8 bytes and gives %C3%A9.
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
}

}  // namespace

FormValues object_into_form_values(Activation& a, Object object) {
    FormValues out;
    for (const AvmString& key : object.get_keys(a, false)) {
        Value v;
        if (auto got = object.get_opt(key, a, true); got && *got) v = **got;
        // Stays only when the conversion fails. A failed or empty read leaves v undefined, which
        // is converted like other values.
        std::string text = "undefined";
        if (auto s = v.coerce_to_string(a)) text = request_utf8(*s);
        std::string name = request_utf8(key);
        bool replaced = false;
        // Names are compared after conversion to UTF-8. Reading a=1, b=2 and then a=3 gives a=3,
        // b=2.
        for (auto& [n, value] : out)
            if (n == name) {
                value = std::move(text);
                replaced = true;
                break;
            }
        if (!replaced) out.emplace_back(std::move(name), std::move(text));
    }
    return out;
}

std::string form_urlencode(const FormValues& values) {
    std::string out;
    for (const auto& [name, value] : values) {
        // Even an empty name and value write "=", so out is empty only before the first pair.
        if (!out.empty()) out.push_back('&');
        form_encode_into(out, name);
        out.push_back('=');
        form_encode_into(out, value);
    }
    return out;
}

pennon_core::Request object_into_request(Activation& a, Object object, WStr url,
                                         std::optional<pennon_core::NavigationMethod> method) {
    std::string text = request_utf8(url);
    if (!method) return pennon_core::Request::get(std::move(text));
    const std::string form = form_urlencode(object_into_form_values(a, object));
    pennon_core::Request r;
    r.method = *method;
    if (*method == pennon_core::NavigationMethod::Get) {
        // "page" continues with '?', "page?x=1" with '&'. The separator is added even if the form
        // is empty.
        text += text.find('?') == std::string::npos ? '?' : '&';
        text += form;
    } else {
        r.body = std::make_pair(std::vector<uint8_t>(form.begin(), form.end()),
                                std::string("application/x-www-form-urlencoded"));
    }
    r.url = std::move(text);
    return r;
}

std::optional<pennon_core::NavigationMethod> from_method_str(WStr text) {
    auto is = [&](const char* word) {
        uint32_t i = 0;
        for (; word[i]; ++i) {
            if (i >= text.len()) return false;
            uint16_t c = text.at(i);
            if (c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c + 32);
            if (c != static_cast<uint16_t>(word[i])) return false;
        }
        // The whole text must match: "gets" passes the three letters of "get" but fails here, as 3
        // is not 4.
        return i == text.len();
    };
    if (is("get")) return pennon_core::NavigationMethod::Get;
    if (is("post")) return pennon_core::NavigationMethod::Post;
    return std::nullopt;
}

Object current_scope_object(Activation& a) {
    // Its variables are read as a whole.
    if (a.deferred_locals) detail::make_deferred_locals(a);
    // Read only after the waiting locals are made; without a scope the result is an empty Object.
    return a.scope ? a.scope->values : Object();
}

}  // namespace pennon_core::avm1
