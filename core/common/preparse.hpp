#pragma once
// Tag pre-parsing: worker threads walk a downloaded movie's top-level tags and
// parse its shapes, morph shapes, fonts and ABC files ahead of the timeline.
// The main thread takes each result at most once, or parses the tag itself
// when there is none.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "swf/avm2/types.hpp"
#include "swf/error.hpp"
#include "swf/types/font.hpp"
#include "swf/types/morph_shape.hpp"
#include "swf/types/shape.hpp"

namespace pennon_common::preparse {

// A font read without glyph outlines: each glyph's raw outline bytes are
// ranges of the tag body. When only the full reading worked, the glyphs carry
// their parsed outlines and there is no glyph data.
struct CompactFont {
    swf::types::SwfFont font;
    bool has_glyph_data = false;

    static std::expected<CompactFont, swf::Error> read(std::span<const std::uint8_t> body, std::uint8_t swf_version,
                                                       std::uint8_t font_version);
};

// A CompactFont whose ranges are offsets from the start of the tag body.
struct OffsetFont {
    swf::types::SwfFont font;  // name and glyph_data empty
    std::uint32_t name_offset = 0;
    std::uint32_t name_len = 0;
    std::optional<std::vector<std::uint32_t>> glyph_offsets;

    // Ranges of `body` again (the body the offsets were taken from).
    CompactFont with_body(std::span<const std::uint8_t> body) const;
};

// What pre-parsing keeps of a shape: it was parsed (so valid) in full.
struct ShapeSummary {
    std::uint16_t id = 0;
    swf::Rectangle<swf::Twips> shape_bounds;
    swf::Rectangle<swf::Twips> edge_bounds;
    bool has_records = false;
    friend bool operator==(const ShapeSummary&, const ShapeSummary&) = default;
};

using Preparsed = std::variant<ShapeSummary, swf::types::DefineMorphShape, OffsetFont, swf::avm2::types::AbcFile>;

namespace state {
inline constexpr std::uint8_t Pending = 0;
inline constexpr std::uint8_t Parsing = 1;
inline constexpr std::uint8_t Parsed = 2;
inline constexpr std::uint8_t Done = 3;  // taken or failed
}  // namespace state

struct Tag {
    std::uint32_t offset = 0;  // from the start of the movie's data
    std::uint32_t len = 0;
    std::atomic<std::uint8_t> state{0};
    std::uint8_t code = 0;
};

struct TagList {
    std::unique_ptr<Tag[]> tags;
    std::size_t size = 0;
};

// The listed tags of a tag stream: shapes, morph shapes, fonts and, with
// `include_abc`, the ABC bytes of DoAbc and DoAbc2 tags.
TagList build_tag_list(std::span<const std::uint8_t> data, bool include_abc);

class Preparse {
public:
    Preparse() = default;
    Preparse(const Preparse&) = delete;
    Preparse& operator=(const Preparse&) = delete;

    // The result for one tag, given as bytes borrowed from the movie's data:
    // the ABC bytes for DoAbc/DoAbc2, the body for the others. Waits while a
    // worker parses it. None when there is no result (the caller parses).
    std::optional<Preparsed> take(std::span<const std::uint8_t> data, std::span<const std::uint8_t> tag);

    // Null until the list is built.
    const TagList* tag_list() const { return list_.load(std::memory_order_acquire); }
    // Results stored and not yet taken.
    std::size_t stored() const;

private:
    friend struct Worker;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, Preparsed> results_;
    // Shape summaries by tag index, set before the list is published: a movie
    // of many shapes stores them without a map node (a few hundred bytes,
    // allocated by a worker and freed by the main thread) for each.
    std::unique_ptr<ShapeSummary[]> shapes_;
    int waiters_ = 0;  // takes waiting on cv_, under mutex_
    // The furthest tag offset a take asked about: workers skip the tags the
    // main thread has passed (it parsed them itself), and go where it is.
    std::atomic<std::uint64_t> reached_{0};
    // Where the last take found its tag: the main thread walks in order, so
    // the next tag is usually the next entry (no search through the list).
    std::size_t hint_ = 0;
    std::condition_variable cv_;
    std::atomic<const TagList*> list_{nullptr};
    std::unique_ptr<TagList> owned_list_;
    std::atomic<std::size_t> next_{0};
};

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Starts the coordinator for a movie when the process limit allows; false when
// no thread was started.
bool start(const std::shared_ptr<Preparse>& preparse, SharedBytes data, std::uint8_t swf_version, bool include_abc);

// The process-wide limit for n processors (0: unknown): n - 1 within 1..6.
unsigned thread_limit_for(unsigned processors);
unsigned thread_limit();
// Pre-parse threads running now, and started since the process began.
unsigned running_threads();
std::uint64_t threads_started();

// Parses one listed tag's bytes as a worker does; none when it fails.
std::optional<Preparsed> parse_tag(std::uint8_t code, std::span<const std::uint8_t> bytes, std::uint8_t swf_version);

namespace testing {
// Processor count used for the limit instead of the system's (0: the system's).
void set_processor_count(unsigned n);
// Called by a worker after it claimed a tag, before parsing it.
void set_claim_hook(std::function<void(std::uint8_t code)> hook);
// Takes so far that found their tag being parsed and waited for it.
std::uint64_t take_waits();
}  // namespace testing

}  // namespace pennon_common::preparse
