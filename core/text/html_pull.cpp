/*
 * Cuts markup into events, one for each call of next(), by moving a single position forward over
 * the input. The character at that position picks the path: anything but '<' is text up to the
 * next '<', and the characters after a '<' choose between skipped markup, an end tag and a start
 * tag. Names, values and text are slices of the input, not decoded copies. An empty element leaves
 * a pending end that the following call hands out, and an error sets the done flag, so that
 * reading stops for good.
 */
#include "core/text/html_pull.hpp"

namespace pennon_text {
namespace {

bool is_space(std::uint16_t c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Compares without moving the position. Input that ends inside the pattern is no match.
bool HtmlPullReader::at(const char* s) const noexcept {
    std::uint32_t p = pos_;
    for (; *s; ++s, ++p)
        if (p >= in_.len() || in_.at(p) != static_cast<unsigned char>(*s)) return false;
    return true;
}

void HtmlPullReader::skip_space() noexcept {
    while (!eof() && is_space(peek())) ++pos_;
}

HtmlEvent HtmlPullReader::error(std::string why) {
    done_ = true;
    return HtmlEvent{HtmlEvent::Kind::Error, {}, std::move(why)};
}

HtmlEvent HtmlPullReader::next() {
    // This comes before the end test: after a "<br/>" that closes the input the position is
    // already at the end, and the End event would be lost.
    if (has_pending_end_) {
        has_pending_end_ = false;
        return HtmlEvent{HtmlEvent::Kind::End, pending_end_, {}};
    }
    if (done_ || eof()) {
        done_ = true;
        return HtmlEvent{};
    }
    if (peek() != '<') {
        const std::uint32_t start = pos_;
        while (!eof() && peek() != '<') ++pos_;
        return HtmlEvent{HtmlEvent::Kind::Text, in_.slice(start, pos_), {}};
    }
    // The longer openings have to be tried before "<!", which they also begin with. Otherwise a
    // comment would end at the first '>' inside it.
    if (at("<!--")) return skip_until("-->", "comment");
    if (at("<![CDATA[")) return skip_until("]]>", "CDATA section");
    if (at("<!")) return skip_until(">", "declaration");
    if (at("<?")) return skip_until("?>", "processing instruction");
    if (at("</")) return end_tag();
    return start_tag();
}

HtmlEvent HtmlPullReader::skip_until(const char* terminator, const char* what) {
    const std::uint32_t from = pos_;
    // Steps over the two opening characters only, so the terminator may overlap the rest of the
    // opening: "<!-->" is a whole comment.
    pos_ += 2;
    while (!eof()) {
        if (at(terminator)) {
            for (const char* t = terminator; *t; ++t) ++pos_;
            return HtmlEvent{HtmlEvent::Kind::Skipped, in_.slice(from, pos_), {}};
        }
        ++pos_;
    }
    return error(std::string("unexpected end of text inside a ") + what);
}

// The name ends at a space or '>', and what follows it is passed over: "</p x>" ends p. "</>"
// gives an End with an empty name.
HtmlEvent HtmlPullReader::end_tag() {
    pos_ += 2;
    const std::uint32_t start = pos_;
    while (!eof() && !is_space(peek()) && peek() != '>') ++pos_;
    const std::uint32_t end = pos_;
    while (!eof() && peek() != '>') ++pos_;
    if (eof()) return error("unexpected end of text inside a closing tag");
    ++pos_;
    return HtmlEvent{HtmlEvent::Kind::End, in_.slice(start, end), {}};
}

HtmlEvent HtmlPullReader::start_tag() {
    ++pos_;
    // The list is reused, so a span from attributes() holds only until the next start tag is read.
    attrs_.clear();
    const std::uint32_t start = pos_;
    while (!eof() && !is_space(peek()) && peek() != '>' && peek() != '/') ++pos_;
    if (eof()) return error("unexpected end of text inside a tag");
    // A '<' before a space, as in "a < b", ends up here and stops the reading.
    if (pos_ == start) return error("a tag without a name");
    const pennon_wstr::WStr name = in_.slice(start, pos_);
    for (;;) {
        skip_space();
        if (eof()) return error("unexpected end of text inside a tag");
        const std::uint16_t c = peek();
        if (c == '>') {
            ++pos_;
            return HtmlEvent{HtmlEvent::Kind::Start, name, {}};
        }
        // A slash not followed by '>' is passed over like a space. At the end of the input peek()
        // gives 0 and the loop's end test reports the error.
        if (c == '/') {
            ++pos_;
            if (peek() == '>') {
                ++pos_;
                pending_end_ = name;
                has_pending_end_ = true;
                return HtmlEvent{HtmlEvent::Kind::Start, name, {}};
            }
            continue;
        }
        if (c == '=' || c == '"' || c == '\'' || c == '<') return error("an attribute without a name in the tag");
        // A '<' ends the name too, so that the next round reports it: "<b x<i>" is an error, not
        // an attribute named "x<i".
        const std::uint32_t a = pos_;
        while (!eof() && !is_space(peek()) && peek() != '=' && peek() != '>' && peek() != '/' && peek() != '<') ++pos_;
        const pennon_wstr::WStr attr_name = in_.slice(a, pos_);
        skip_space();
        if (peek() != '=') {
            // A name alone: an empty value.
            attrs_.push_back({attr_name, pennon_wstr::WStr()});
            continue;
        }
        ++pos_;
        skip_space();
        if (eof()) return error("unexpected end of text inside a tag");
        const std::uint16_t q = peek();
        if (q == '"' || q == '\'') {
            ++pos_;
            const std::uint32_t v = pos_;
            while (!eof() && peek() != q) ++pos_;
            if (eof()) return error("unexpected end of text inside an attribute value");
            attrs_.push_back({attr_name, in_.slice(v, pos_)});
            ++pos_;
        } else {
            // A slash belongs to an unquoted value: "<a href=x/>" gives the value "x/" and no End
            // event.
            const std::uint32_t v = pos_;
            while (!eof() && !is_space(peek()) && peek() != '>') ++pos_;
            attrs_.push_back({attr_name, in_.slice(v, pos_)});
        }
    }
}

}  // namespace pennon_text
