/*
 * Walks the page's tags in order and feeds object, param and embed tags to a small state machine
 * that emits the movies. What an object's attributes and params say is gathered in one ObjectScan
 * until an embed inside it or its end tag uses it. An embed that uses the object's address also
 * clears it, so that the end tag doesn't emit the same movie again. Nesting isn't tracked: a new
 * object start replaces the state of the one before.
 */
#include "base/text.hpp"
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"
#include "desktop/launcher/embedded_movie/text_scan.hpp"

namespace pennon_launcher::embedded_movie {

namespace {

// The view points into the tag's attributes and must not outlive the tag; owned makes the copy
// that may.
std::optional<std::string_view> first_of(const Tag& tag, std::string_view key) {
    if (const std::string* v = tag.attribute(key)) return std::string_view(*v);
    return std::nullopt;
}

std::optional<std::string> owned(std::optional<std::string_view> v) {
    if (!v) return std::nullopt;
    return std::string(*v);
}

// The state of the object element being read.
struct ObjectScan {
    bool inside = false;
    std::optional<std::string> candidate;
    std::optional<std::string> flashvars;
    std::optional<std::string> name;
};

struct TagScanner {
    const pennon_url::Url& base;
    std::vector<EmbeddedMovie> out;
    ObjectScan object;

    // An address that movie_at turns down adds nothing to the list.
    void emit(std::string_view address, std::optional<std::string> flashvars, std::optional<std::string> name) {
        if (auto movie = movie_at(base, address, std::move(flashvars), std::move(name)))
            out.push_back(std::move(*movie));
    }

    void object_start(const Tag& tag) {
        // Starting afresh keeps the flashvars and name of an earlier object out of this one.
        object = ObjectScan{};
        object.inside = true;
        auto data = first_of(tag, "data");
        if (data && is_movie(*data, first_of(tag, "type"))) object.candidate = std::string(*data);
        object.name = tag.name_attribute();
    }

    void param(const Tag& tag) {
        if (!object.inside) return;
        auto value = owned(first_of(tag, "value"));
        auto key = first_of(tag, "name");
        if (!key) return;
        std::string k = pennon::ascii_lowercase(*key);
        // The last src or movie param wins, also over the data attribute; one without a value
        // clears the address.
        if (k == "src" || k == "movie") object.candidate = std::move(value);
        else if (k == "flashvars") object.flashvars = std::move(value);
    }

    void embed(const Tag& tag) {
        auto src = first_of(tag, "src");
        if (!src) return;
        std::optional<std::string> name = tag.name_attribute();
        // A movie address of the object goes before the embed's src. The embed then lends only its
        // name, and that only when the object has none; its own flashvars are ignored.
        if (object.inside && object.candidate && is_movie(*object.candidate, std::nullopt)) {
            std::string address = std::move(*object.candidate);
            object.candidate.reset();
            std::optional<std::string> chosen = object.name ? std::move(object.name) : std::move(name);
            object.name.reset();
            emit(address, std::exchange(object.flashvars, std::nullopt), std::move(chosen));
            return;
        }
        // Here the object gave no movie address, so the embed stands for itself with its own src,
        // flashvars and name.
        object.candidate.reset();
        if (is_movie(*src, first_of(tag, "type"))) emit(*src, owned(first_of(tag, "flashvars")), std::move(name));
    }

    // A stray end tag emits nothing, because an address is held only while an object is open.
    void object_end() {
        if (object.candidate && is_movie(*object.candidate, std::nullopt))
            emit(*object.candidate, object.flashvars, object.name);
        object.inside = false;
        object.candidate.reset();
    }
};

}  // namespace

std::vector<EmbeddedMovie> find_in_tags(std::string_view page, const pennon_url::Url& base) {
    TagScanner scan{base, {}, {}};
    std::size_t i = 0;
    for (;;) {
        std::size_t lt = page.find('<', i);
        if (lt == std::string_view::npos) break;
        std::size_t gt = page.find('>', lt + 1);
        if (gt == std::string_view::npos) break;
        i = gt + 1;
        std::string_view text = page.substr(lt + 1, gt - lt - 1);
        if (text.empty()) continue;
        Tag tag;
        if (text.front() == '/') {
            tag.end = true;
            text.remove_prefix(1);
            if (text.empty()) continue;
        }
        // A slash ends the name too, so "<embed/>" is read as embed.
        std::size_t name_end = 0;
        while (name_end < text.size() && !pennon::is_ascii_space(text[name_end]) && text[name_end] != '/') ++name_end;
        tag.name = pennon::ascii_lowercase(text.substr(0, name_end));
        // Other tags are left before the work of parsing their attributes.
        if (tag.name != "object" && tag.name != "param" && tag.name != "embed") continue;
        tag.attributes = attributes(text.substr(name_end));
        if (tag.name == "object") {
            if (tag.end) scan.object_end();
            else scan.object_start(tag);
        } else if (!tag.end) {
            // End tags of param and embed carry no data and are ignored.
            if (tag.name == "param") scan.param(tag);
            else scan.embed(tag);
        }
    }
    // A member isn't moved out by a plain return; without the move the whole list would be copied.
    return std::move(scan.out);
}

}  // namespace pennon_launcher::embedded_movie
