/*
 * Follows an error from a plain enum up to a printed report. read_header fails with a ReadError,
 * open_movie wraps it using with_context, and run adds a context of its own, so a failed run
 * carries three messages, outermost first. The formatter for ReadError supplies the innermost
 * text.
 */
#include "base/error.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

enum class ReadError { Missing, Truncated };

}  // namespace

// A specialization of fmt::formatter has to sit in a namespace that encloses fmt, so it stands
// outside pennon. The inherited string_view formatter handles the format specification.
template <>
struct fmt::formatter<ReadError> : fmt::formatter<std::string_view> {
    auto format(ReadError e, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(
            e == ReadError::Missing ? "the file does not exist" : "the file ends too early", ctx);
    }
};

namespace pennon {
namespace {

std::expected<int, ReadError> read_header(bool ok) {
    if (!ok) return std::unexpected(ReadError::Truncated);
    return 7;
}

std::expected<int, Error> open_movie(bool ok) {
    auto header = with_context(read_header(ok), "could not read \"a.swf\"");
    if (!header) return header;
    return *header + 1;
}

std::expected<void, Error> run(bool ok) {
    auto movie = open_movie(ok);
    if (!movie) return std::unexpected(std::move(movie.error()).context("could not open the movie"));
    return {};
}

TEST(Error, ChainOfCauses) {
    auto result = run(false);
    ASSERT_FALSE(result);
    const Error& e = result.error();
    EXPECT_EQ(fmt::format("{}", e), "could not open the movie");
    // Plain "{}" shows the outermost message alone; "{:#}" joins the whole chain with ": ".
    EXPECT_EQ(fmt::format("{:#}", e), "could not open the movie: could not read \"a.swf\": the file ends too early");
    EXPECT_EQ(e.display_chain(),
              "could not open the movie\n"
              "  caused by: could not read \"a.swf\"\n"
              "  caused by: the file ends too early");
    EXPECT_EQ(e.root_cause().message(), "the file ends too early");
    ASSERT_NE(e.cause(), nullptr);
    EXPECT_EQ(e.cause()->message(), "could not read \"a.swf\"");
    EXPECT_EQ(e.chain().size(), 3u);
}

TEST(Error, SuccessPassesThrough) {
    // read_header gives 7 and open_movie adds 1.
    EXPECT_EQ(open_movie(true).value(), 8);
    EXPECT_TRUE(run(true).has_value());
    // A default-constructed expected<void> holds success, so the context has nothing to attach to.
    std::expected<void, Error> fine;
    EXPECT_TRUE(with_context(fine, "unused").has_value());
}

TEST(Error, CopiesKeepTheirChain) {
    Error base = Error::from(ReadError::Missing);
    // Two contexts grow from one base: neither may show up in the other, nor in base itself.
    Error a = base.context("loading the bookmarks");
    Error b = base.context("loading the recents");
    EXPECT_EQ(fmt::format("{:#}", a), "loading the bookmarks: the file does not exist");
    EXPECT_EQ(fmt::format("{:#}", b), "loading the recents: the file does not exist");
    EXPECT_EQ(base.display_chain(), "the file does not exist");
    EXPECT_EQ(fmt::format("{:#}", base), "the file does not exist");
}

}  // namespace
}  // namespace pennon
