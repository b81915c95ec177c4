/*
 * Finds the content wrapped inside a DER signed-data envelope by walking its nested values. One
 * reader splits a value into its content and what follows it, and the other helpers step through
 * sequences and explicit tags with it. The walk works on structure alone, and a shape that does
 * not fit gives no value. The spans point into the caller's bytes, so the result is valid only as
 * long as those bytes are.
 */
#include "core/loading/signed_envelope.hpp"

#include <climits>

#include <openssl/asn1.h>
#include <openssl/err.h>

namespace pennon_loading {

namespace {

// One decoded value. For the bytes 04 02 AA BB CC the tag is 4, content is AA BB and rest is CC.
struct Der {
    int tag = 0;
    int cls = 0;
    bool constructed = false;
    std::span<const std::uint8_t> content;  // the value's own bytes
    std::span<const std::uint8_t> rest;     // what follows the value
};

// One definite-length value at the start of `bytes`.
std::optional<Der> read_value(std::span<const std::uint8_t> bytes) {
    // OpenSSL takes the length as a long, so larger inputs are turned away before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(LONG_MAX)) return std::nullopt;
    const unsigned char* p = bytes.data();
    long len = 0;
    int tag = 0, cls = 0;
    const int r = ASN1_get_object(&p, &len, &tag, &cls, static_cast<long>(bytes.size()));
    // 0x80: a bad header or a length past the end; bit 0 alone: indefinite
    // length, which DER does not allow.
    if (r & 0x80) {
        // The failed call leaves an entry in OpenSSL's error queue, which a later, unrelated check
        // could take for its own.
        ERR_clear_error();
        return std::nullopt;
    }
    if ((r & 0x21) == 0x21) return std::nullopt;
    // ASN1_get_object moved p past the tag and length bytes, so the distance is the header's size.
    const auto header = static_cast<std::size_t>(p - bytes.data());
    if (len < 0 || header > bytes.size() || static_cast<std::size_t>(len) > bytes.size() - header) return std::nullopt;
    Der d;
    d.tag = tag;
    d.cls = cls;
    d.constructed = (r & V_ASN1_CONSTRUCTED) != 0;
    d.content = bytes.subspan(header, static_cast<std::size_t>(len));
    d.rest = bytes.subspan(header + static_cast<std::size_t>(len));
    return d;
}

bool is_sequence(const Der& d) { return d.cls == V_ASN1_UNIVERSAL && d.tag == V_ASN1_SEQUENCE && d.constructed; }
bool is_explicit(const Der& d) { return d.cls == V_ASN1_CONTEXT_SPECIFIC && d.constructed; }

// The elements of a constructed value, up to `want` of them; none when one
// does not decode.
std::optional<std::size_t> elements(std::span<const std::uint8_t> content, Der* out, std::size_t want) {
    std::size_t n = 0;
    while (!content.empty()) {
        auto d = read_value(content);
        if (!d) return std::nullopt;
        if (n < want) out[n] = *d;
        ++n;
        content = d->rest;
        // Stops once enough are read; what follows is not decoded. A result below the wanted
        // number means the content ran out first.
        if (n >= want) break;
    }
    return n;
}

// The single value an explicit tag wraps.
std::optional<Der> inner(const Der& tagged) {
    auto d = read_value(tagged.content);
    // Bytes left over after the wrapped value make it invalid.
    if (!d || !d->rest.empty()) return std::nullopt;
    return d;
}

// Goes down from the tag to the signed data sequence, takes its third element, the content info,
// and from that the second, an explicit tag around the octet string. The elements passed on the
// way only have to decode.
std::optional<std::span<const std::uint8_t>> encapsulated(const Der& tagged) {
    auto signed_data = inner(tagged);
    if (!signed_data || !is_sequence(*signed_data)) return std::nullopt;
    Der parts[3];
    auto n = elements(signed_data->content, parts, 3);
    if (!n || *n < 3 || !is_sequence(parts[2])) return std::nullopt;
    Der info[2];
    auto m = elements(parts[2].content, info, 2);
    if (!m || *m < 2 || !is_explicit(info[1])) return std::nullopt;
    auto octets = inner(info[1]);
    // A constructed octet string would hold its data in pieces, so only the primitive form, whose
    // content is the data itself, is accepted.
    if (!octets || octets->cls != V_ASN1_UNIVERSAL || octets->tag != V_ASN1_OCTET_STRING || octets->constructed)
        return std::nullopt;
    return octets->content;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> unwrap_signed_data(std::span<const std::uint8_t> bytes) {
    auto outer = read_value(bytes);
    // The envelope must fill the input exactly: bytes after the outer sequence give no value.
    if (!outer || !outer->rest.empty() || !is_sequence(*outer)) return std::nullopt;
    auto content = outer->content;
    while (!content.empty()) {
        auto element = read_value(content);
        if (!element) return std::nullopt;
        // An explicit element that does not hold signed data is passed over and the search goes
        // on, but an element that does not decode ends it.
        if (is_explicit(*element))
            if (auto found = encapsulated(*element)) return found;
        content = element->rest;
    }
    return std::nullopt;
}

}  // namespace pennon_loading
