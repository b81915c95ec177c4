#pragma once
// The system's fonts as the desktop hands them to a player: the font
// database (fontconfig's list of faces), device fonts by exact name and in
// fontconfig's ranked order among the database's faces, and per-character
// fallback faces.
#include <fmt/core.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/backend/fonts.hpp"
#include "frontend-utils/font_fallback.hpp"

namespace pennon_frontend {

// One face of the font database.
struct SystemFace {
    std::vector<std::string> families;
    std::string postscript_name;
    std::string file;
    std::uint32_t index = 0;
    int weight = 400;     // CSS scale
    bool italic = false;  // italic or oblique
    int width = 100;      // fontconfig's scale: 100 is normal
};

// Registration that answers whether the player took the font.
using RegisterFontTaken = std::function<bool(pennon_core::FontDefinition)>;

// A face file that can't be read: "Couldn't open font file at {path}: {the system's reason}", or
// "Failed to mmap font file at {path}: {the system's reason}" once open.
struct FontFileError {
    enum class Step : std::uint8_t { Open, Map };
    std::string path;
    int system_error = 0;  // errno
    Step step = Step::Open;
};

// A face file's font definition.
std::expected<pennon_core::FontDefinition, FontFileError> load_font_from_file(const std::string& path,
                                                                              const std::string& name,
                                                                              std::uint32_t index, bool bold,
                                                                              bool italic);

class SystemFonts {
public:
    static constexpr std::size_t kMaxFallbackFaces = 4;
    static constexpr std::size_t kMaxRememberedMisses = 16384;

    explicit SystemFonts(std::vector<SystemFace> faces, std::array<Cjk, 4> cjk_order = cjk_order_for_language({}));
    // The faces fontconfig lists; none without fontconfig.
    static std::vector<SystemFace> list_fontconfig_faces();
    // The same, listed once in the process: the first caller lists them (the
    // desktop's window does, on its start-up thread) and others wait for
    // that, so a movie's first device font doesn't list them again.
    static std::shared_ptr<const std::vector<SystemFace>> fontconfig_faces_once();

    const std::vector<SystemFace>& faces() const { return faces_; }
    // The face that best serves the family (exact name, any case) in a weight and style.
    std::optional<std::size_t> best_face(const std::string& family, bool bold, bool italic) const;
    // Whether a database face has a glyph for the character (its file mapped for the question).
    bool has_char(std::size_t face, char32_t c) const;
    // The same for many characters, the file mapped and the face parsed once.
    std::vector<bool> has_chars(std::size_t face, std::span<const char32_t> chars) const;

    void load_device_font(const pennon_core::FontQuery& query, const pennon_core::RegisterFont& reg);
    // fontconfig's ranking; no face is loaded: `load_sorted_device_font` loads one answer.
    std::vector<pennon_core::FontQuery> sort_device_fonts(const pennon_core::FontQuery& query,
                                                          const pennon_core::RegisterFont& reg);
    // A face a sort answered, handed to `reg` unless it was before.
    void load_sorted_device_font(const pennon_core::FontQuery& face, const pennon_core::RegisterFont& reg);
    std::optional<pennon_core::FontQuery> load_fallback_font_for_char(const pennon_core::FontQuery& query, char32_t c,
                                                                      std::optional<pennon_core::CjkHint> hint,
                                                                      const RegisterFontTaken& reg);

    std::size_t loaded_fallback_faces() const { return loaded_.size(); }

private:
    struct LoadedFace {
        std::string name;
        std::size_t face;
        pennon_core::FontDefinition definition;
    };
    void make_candidates();
    std::optional<pennon_core::FontQuery> answer(const std::string& name, std::size_t face) const;

    std::vector<SystemFace> faces_;
    std::array<Cjk, 4> cjk_order_;
    // The (file, index) of every face of the database.
    std::set<std::pair<std::string, std::uint32_t>> database_files_;
    std::set<std::pair<std::string, std::uint32_t>> registered_fonts_;
    // The file and index of each face a sort answered, by (full name, bold, italic).
    std::map<std::tuple<std::string, bool, bool>, std::pair<std::string, std::uint32_t>> sorted_faces_;
    // Fallback faces.
    std::vector<LoadedFace> loaded_;
    std::set<std::size_t> failed_;
    std::optional<std::vector<std::pair<std::string, std::optional<Cjk>>>> candidates_;
    std::set<std::tuple<char32_t, bool, bool>> misses_;
    std::uint64_t mapped_bytes_ = 0;
    bool cap_logged_ = false;
    bool miss_logged_ = false;
};

}  // namespace pennon_frontend

template <>
struct fmt::formatter<pennon_frontend::FontFileError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_frontend::FontFileError& e, FormatContext& ctx) const {
        if (e.step == pennon_frontend::FontFileError::Step::Map)
            return fmt::format_to(ctx.out(), "Failed to mmap font file at {}: {}", e.path,
                                  std::strerror(e.system_error));
        return fmt::format_to(ctx.out(), "Couldn't open font file at {}: {}", e.path, std::strerror(e.system_error));
    }
};
