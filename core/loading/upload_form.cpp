/*
 * Builds the multipart body of an upload in memory and splits urlencoded text into pairs.
 * build_upload_form passes the parts one after another to write_part, which appends to a single
 * byte vector and raises boundary_seen on the same form. Extra variables go through
 * parse_urlencoded first, so they are written decoded. The boundary is fixed rather than picked to
 * fit the content, so callers have to look at the flag.
 */
#include "core/loading/upload_form.hpp"

#include <algorithm>

#include "wstr/utf8.hpp"

namespace pennon_loading {

namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
void append(Bytes& out, std::span<const std::uint8_t> s) { out.insert(out.end(), s.begin(), s.end()); }

bool holds_boundary(std::span<const std::uint8_t> s) {
    return std::search(s.begin(), s.end(), kUploadBoundary.begin(), kUploadBoundary.end()) != s.end();
}
bool holds_boundary(std::string_view s) { return s.find(kUploadBoundary) != std::string_view::npos; }

std::span<const std::uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void write_part(UploadForm& form, std::string_view name, const std::optional<std::string_view>& file_name,
                std::span<const std::uint8_t> value) {
    const std::string escaped_name = escape_form_data_name(name);
    std::optional<std::string> escaped_file;
    if (file_name) escaped_file = escape_form_data_name(*file_name);
    // Names are searched in their escaped form, the bytes that reach the body. One hit marks the
    // whole form, and the part is written regardless.
    if (holds_boundary(escaped_name) || (escaped_file && holds_boundary(*escaped_file)) || holds_boundary(value))
        form.boundary_seen = true;
    Bytes& out = form.body;
    append(out, "--");
    append(out, kUploadBoundary);
    append(out, "\r\nContent-Disposition: form-data; name=\"");
    append(out, escaped_name);
    append(out, "\"");
    if (escaped_file) {
        append(out, "; filename=\"");
        append(out, *escaped_file);
        append(out, "\"\r\nContent-Type: application/octet-stream");
    }
    append(out, "\r\n\r\n");
    append(out, value);
    // This line break belongs to the next delimiter, not to the value: a file that ends in a
    // newline keeps its own.
    append(out, "\r\n");
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "+" as a space, percent escapes as bytes, then UTF-8 with bad bytes replaced.
std::string form_decode(std::string_view s) {
    std::string bytes;
    // Escapes are undone before the UTF-8 pass because one character may span several: "%C3%A9"
    // must become two bytes before it reads as one character.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            bytes.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            // For "%4a" this is 4 << 4 | 10 = 0x4A, the letter J. A cut or malformed escape such
            // as "%4" or "%zz" fails the test above and stays as written.
            bytes.push_back(static_cast<char>(hex(s[i + 1]) << 4 | hex(s[i + 2])));
            i += 2;
        } else {
            bytes.push_back(s[i]);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto step = pennon_wstr::utf8_step(bytes, i);
        if (step.valid) {
            out.append(bytes, i, step.valid);
            i += step.valid;
        } else {
            pennon_wstr::push_utf8_char(out, U'\uFFFD');
            i += step.skip;
        }
    }
    return out;
}

}  // namespace

std::string escape_form_data_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '"') out += "%22";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else out.push_back(c);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parse_urlencoded(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // "a=1&&b" gives (a, 1) and (b, empty): empty pieces are skipped, while order and repeated
    // names are kept.
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (piece.empty()) continue;
        // Splitting comes before decoding and at the first '=', so "a=b=c" has the value "b=c" and
        // an escaped %3D or %26 separates nothing.
        const auto eq = piece.find('=');
        pairs.emplace_back(form_decode(piece.substr(0, eq)),
                           eq == std::string_view::npos ? std::string() : form_decode(piece.substr(eq + 1)));
    }
    return pairs;
}

UploadForm build_upload_form(std::string_view file_name, std::string_view field_name,
                             std::span<const std::uint8_t> file, const std::optional<std::string>& extra_variables) {
    UploadForm form;
    write_part(form, "Filename", std::nullopt, as_bytes(file_name));
    if (extra_variables)
        for (const auto& [name, value] : parse_urlencoded(*extra_variables))
            write_part(form, name, std::nullopt, as_bytes(value));
    write_part(form, field_name, file_name, file);
    write_part(form, "Upload", std::nullopt, as_bytes("Submit Query"));
    // The two dashes after this last boundary tell a parser that no part follows.
    append(form.body, "--");
    append(form.body, kUploadBoundary);
    append(form.body, "--\r\n");
    return form;
}

std::string upload_content_type() { return "multipart/form-data; boundary=" + std::string(kUploadBoundary); }

}  // namespace pennon_loading
