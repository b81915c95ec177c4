/*
 * Writes each recorded network event as one line of JSON and reads such a line back. The "kind"
 * member picks the event type in both directions, so the member names and number widths in
 * `event_line` and `read_event` must change together. Reading is strict about missing members,
 * types and ranges, but members it doesn't know are ignored. Failures inside the reader are thrown
 * and leave `read_event` as a `ReadError`, never as a standard exception.
 */
#include "frontend-utils/navigator/session/event.hpp"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>

namespace pennon_navigator::session {
namespace {

using Ordered = nlohmann::ordered_json;
using Json = nlohmann::json;

// An empty optional is written as null, which `optional_text` reads back as empty.
template <class T>
Ordered optional_json(const std::optional<T>& v) {
    return v ? Ordered(*v) : Ordered(nullptr);
}

// The members of one object, with the reading rules' checks.
class Members {
public:
    explicit Members(const Json& object) : o_(object) {}

    // The value is read at 64 bits and compared with the limit of `T` before the cast, so a port
    // of 65536 is refused instead of becoming 0. Negative numbers and fractions, even 1.0, aren't
    // unsigned to the parser and are refused too.
    template <class T>
    T number(const char* name) {
        const Json& v = required(name);
        if (!v.is_number_unsigned() || v.get<std::uint64_t>() > std::numeric_limits<T>::max())
            throw std::runtime_error(std::string("\"") + name + "\" is not a number of its width");
        return static_cast<T>(v.get<std::uint64_t>());
    }
    std::string text(const char* name) {
        const Json& v = required(name);
        if (!v.is_string()) throw std::runtime_error(std::string("\"") + name + "\" is not a string");
        return v.get<std::string>();
    }
    bool flag(const char* name) {
        const Json& v = required(name);
        if (!v.is_boolean()) throw std::runtime_error(std::string("\"") + name + "\" is not true or false");
        return v.get<bool>();
    }
    // An absent member and a null one both mean no value; any other type than a string is still an
    // error.
    std::optional<std::string> optional_text(const char* name) {
        auto it = o_.find(name);
        if (it == o_.end() || it->is_null()) return std::nullopt;
        if (!it->is_string()) throw std::runtime_error(std::string("\"") + name + "\" is not a string");
        return it->get<std::string>();
    }

private:
    // Checks presence only. A null member passes here and then fails the caller's type check.
    const Json& required(const char* name) {
        auto it = o_.find(name);
        if (it == o_.end()) throw std::runtime_error(std::string("missing field \"") + name + "\"");
        return *it;
    }
    // A reference, so the parsed object must outlive this reader; in `read_event` it is declared
    // just before it.
    const Json& o_;
};

}  // namespace

std::string event_line(const Event& event) {
    // The ordered type keeps members in the order they are assigned, so the assignments below fix
    // the layout of the line.
    Ordered o;
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Fetch>) {
                o["kind"] = "fetch";
                o["t_ms"] = e.t_ms;
                o["took_ms"] = e.took_ms;
                o["method"] = e.method;
                o["url"] = e.url;
                o["final_url"] = e.final_url;
                o["status"] = e.status;
                o["encoding"] = optional_json(e.encoding);
                o["redirected"] = e.redirected;
                o["error"] = optional_json(e.error);
                o["blob"] = optional_json(e.blob);
                o["len"] = e.len;
                o["sent_len"] = e.sent_len;
            } else if constexpr (std::is_same_v<T, Socket>) {
                o["kind"] = "socket";
                o["id"] = e.id;
                o["t_ms"] = e.t_ms;
                o["host"] = e.host;
                o["port"] = e.port;
                o["ordinal"] = e.ordinal;
            } else if constexpr (std::is_same_v<T, SocketState>) {
                o["kind"] = "socket_state";
                o["id"] = e.id;
                o["t_ms"] = e.t_ms;
                o["state"] = e.state;
            } else if constexpr (std::is_same_v<T, SocketData>) {
                o["kind"] = "socket_data";
                o["id"] = e.id;
                o["t_ms"] = e.t_ms;
                o["blob"] = e.blob;
                o["len"] = e.len;
            } else if constexpr (std::is_same_v<T, SocketClose>) {
                o["kind"] = "socket_close";
                o["id"] = e.id;
                o["t_ms"] = e.t_ms;
            } else {
                // This branch takes whatever type the ones above don't name. A new event type
                // needs its own branch before it, or it would be written as "socket_sent" if it
                // has these members.
                o["kind"] = "socket_sent";
                o["id"] = e.id;
                o["t_ms"] = e.t_ms;
                o["len"] = e.len;
            }
        },
        event);
    // Invalid UTF-8 in a text is replaced rather than failing the whole line.
    return o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::expected<Event, ReadError> read_event(std::string_view line) {
    // A repeated member of the object is an error (the reader would keep the last).
    std::vector<std::set<std::string>> keys;
    std::string repeated;
    // The parser calls this for each piece it reads. Depth 1 is the outermost object, so repeats
    // inside nested objects pass. Each object gets its own set of names, and only the first
    // repeated name is kept for the error.
    auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) keys.emplace_back();
        else if (event == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        else if (event == Json::parse_event_t::key && depth == 1 && !keys.empty() &&
                 !keys.back().insert(parsed.get<std::string>()).second && repeated.empty())
            repeated = parsed.get<std::string>();
        // True keeps the value; false would drop it from the parsed result.
        return true;
    };
    try {
        const Json o = Json::parse(line.begin(), line.end(), watch);
        // Reached only if the whole line parsed, so a syntax error is reported before a repeat. A
        // repeat is reported before a wrong or unknown kind: {"id":1,"id":2} gives `RepeatedField`
        // with "id", not a missing "kind".
        if (!repeated.empty()) return std::unexpected(ReadError{ReadError::Kind::RepeatedField, repeated});
        if (!o.is_object()) return std::unexpected(ReadError{ReadError::Kind::NotAnObject, {}});
        Members m(o);
        const std::string kind = m.text("kind");
        if (kind == "fetch") {
            Fetch f;
            f.t_ms = m.number<std::uint64_t>("t_ms");
            f.took_ms = m.number<std::uint64_t>("took_ms");
            f.method = m.text("method");
            f.url = m.text("url");
            f.final_url = m.text("final_url");
            f.status = m.number<std::uint16_t>("status");
            f.encoding = m.optional_text("encoding");
            f.redirected = m.flag("redirected");
            f.error = m.optional_text("error");
            f.blob = m.optional_text("blob");
            f.len = m.number<std::uint64_t>("len");
            f.sent_len = m.number<std::uint64_t>("sent_len");
            return f;
        }
        // Braces evaluate their values from left to right, so these reads must follow the order of
        // the struct's members, and the first bad member is the one named in the error.
        if (kind == "socket")
            return Socket{m.number<std::uint32_t>("id"), m.number<std::uint64_t>("t_ms"), m.text("host"),
                          m.number<std::uint16_t>("port"), m.number<std::uint32_t>("ordinal")};
        if (kind == "socket_state")
            return SocketState{m.number<std::uint32_t>("id"), m.number<std::uint64_t>("t_ms"), m.text("state")};
        if (kind == "socket_data")
            return SocketData{m.number<std::uint32_t>("id"), m.number<std::uint64_t>("t_ms"), m.text("blob"),
                              m.number<std::uint64_t>("len")};
        if (kind == "socket_close") return SocketClose{m.number<std::uint32_t>("id"), m.number<std::uint64_t>("t_ms")};
        if (kind == "socket_sent")
            return SocketSent{m.number<std::uint32_t>("id"), m.number<std::uint64_t>("t_ms"),
                              m.number<std::uint64_t>("len")};
        return std::unexpected(ReadError{ReadError::Kind::UnknownKind, kind});
    } catch (const std::exception& e) {
        // Catches the parser's syntax errors as well as those `Members` throws, and the message is
        // all that tells them apart.
        return std::unexpected(ReadError{ReadError::Kind::Reader, e.what()});
    }
}

}  // namespace pennon_navigator::session
