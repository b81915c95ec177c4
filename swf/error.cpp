/*
 * Builds the error values and turns them into display text. Text made at run time moves into a
 * shared holder, and the error's view points into that holder, so copies of an error share one
 * string and the view lives as long as the last of them. Parse errors put their cause in the same
 * slot instead, and to_string asks it for its text, which for a wrapped Error runs to_string again
 * and so prints a chain from the outside in.
 */
#include "swf/error.hpp"

#include "swf/tag_code.hpp"

namespace swf::error {
namespace {

class TextSource final : public ErrorSource {
public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    std::string text() const override { return text_; }
    const std::string& stored() const { return text_; }

private:
    std::string text_;
};

}  // namespace

std::string_view io_kind_text(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::UnexpectedEof: return "unexpected end of file";
        case IoErrorKind::OutOfMemory: return "out of memory";
        case IoErrorKind::Interrupted: return "operation interrupted";
        case IoErrorKind::WriteZero: return "write zero";
        case IoErrorKind::Other: break;
    }
    return "other error";
}

Error Error::io(IoErrorKind kind, std::string message) {
    Error e(Kind::IoError, kind);
    // An empty message allocates nothing and leaves the view empty; to_string then falls back to
    // the text of the kind.
    if (!message.empty()) {
        auto holder = std::make_shared<const TextSource>(std::move(message));
        // The view must come from the string inside the holder. Moving a short string can copy its
        // characters to a new address, so a view of the argument would dangle.
        e.text_ = holder->stored();
        e.source_ = std::move(holder);
    }
    return e;
}

Error Error::out_of_memory(std::string_view what) {
    return io(IoErrorKind::OutOfMemory, fmt::format("not enough memory for {}", what));
}

Error Error::invalid_data_owned(std::string text) {
    Error e(Kind::InvalidData);
    auto holder = std::make_shared<const TextSource>(std::move(text));
    e.text_ = holder->stored();
    e.source_ = std::move(holder);
    return e;
}

Error Error::unsupported_owned(std::string text) {
    // Both kinds read their text in the same way, so changing the kind is enough and the holder
    // stays.
    Error e = invalid_data_owned(std::move(text));
    e.kind_ = Kind::Unsupported;
    return e;
}

Error Error::swf_parse(std::uint16_t tag_code, std::shared_ptr<const ErrorSource> source) {
    Error e(Kind::SwfParseError);
    e.tag_code_ = tag_code;
    e.source_ = std::move(source);
    return e;
}

Error Error::swf_parse(std::uint16_t tag_code, const Error& source) {
    // The payload keeps its own copy of the error, so the argument need not outlive the call.
    return swf_parse(tag_code, std::make_shared<const TypedSource<Error>>(source));
}

Error Error::avm1_parse(std::shared_ptr<const ErrorSource> source) {
    Error e(Kind::Avm1ParseError);
    e.source_ = std::move(source);
    return e;
}

Error Error::abc_parse(std::shared_ptr<const ErrorSource> source) {
    Error e(Kind::AbcParseError);
    e.source_ = std::move(source);
    return e;
}

std::string_view Error::message() const {
    switch (kind_) {
        case Kind::InvalidData:
        case Kind::Unsupported:
        case Kind::IoError: return text_;
        default: return {};
    }
}

std::string Error::to_string() const {
    auto source_text = [&] { return source_ ? source_->text() : std::string(); };
    switch (kind_) {
        case Kind::Avm1ParseError: return fmt::format("Error parsing AVM1 bytecode: {}", source_text());
        case Kind::AbcParseError: return fmt::format("Error parsing ABC: {}", source_text());
        case Kind::InvalidData: return fmt::format("Invalid data: {}", text_);
        case Kind::SwfParseError:
            return fmt::format("Error parsing SWF tag {}: {}", tag_name(tag_code_), source_text());
        case Kind::IoError: return text_.empty() ? std::string(io_kind_text(io_kind_)) : std::string(text_);
        case Kind::Unsupported: return fmt::format("Unsupported data: {}", text_);
    }
    return {};
}

}  // namespace swf::error
