/*
 * Finds installed fonts through fontconfig and hands their mapped files to the player, by name, by
 * fontconfig's ranking, or by a character that needs a fallback. `faces_` is the database that the
 * by-name and fallback searches go through, and best_face picks one face of a family for a style.
 * sort_device_fonts only ranks and fills `sorted_faces_`, so it has to run before
 * load_sorted_device_font can find anything. The fallback search builds its candidate list on
 * first use and remembers loaded faces, failed faces and misses between calls.
 */
#include "frontend-utils/system_fonts.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>

#include "base/log.hpp"
#include "base/text.hpp"
#include "frontend-utils/fontconfig.hpp"

namespace pennon_frontend {
namespace {

constexpr const char* kSystemFontsTarget = "pennon_desktop::backends::ui";

// Decimal megabytes, for the log: 2,500,000 bytes give 2.5.
double megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1'000'000.0; }

// The file mapped read-only for one question; empty when it can't be.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        // An empty file is left out because mmap refuses a length of 0. In each failing case
        // `data_` stays null and bytes() is an empty span.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                data_ = p;
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_) ::munmap(data_, size_);
    }
    // A copy would unmap the same range a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    // The span points into the mapping, so it must not outlive this object.
    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace

std::expected<pennon_core::FontDefinition, FontFileError> load_font_from_file(const std::string& path,
                                                                              const std::string& name,
                                                                              std::uint32_t index, bool bold,
                                                                              bool italic) {
    // Mapped, not read: a sorted device font list hands over dozens of faces
    // of megabytes before the first frame, and most are never drawn with.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(FontFileError{path, errno});
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // `st` starts zeroed, so after a failed fstat the directory test is false and errno is
        // used. A directory opens without error and has to be turned away here. The value is taken
        // before close can overwrite errno.
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return std::unexpected(FontFileError{path, error, FontFileError::Step::Map});
    }
    // An empty file keeps this empty buffer and is no error at this point, as a mapping of length
    // 0 would fail.
    auto data = std::make_shared<const pennon::SharedBytes>();
    if (st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            const int error = errno;
            ::close(fd);
            return std::unexpected(FontFileError{path, error, FontFileError::Step::Map});
        }
        // The mapping stays valid after the descriptor is closed. The callback handed over with
        // the span is what unmaps it, so nothing here may call munmap on it.
        data = std::make_shared<const pennon::SharedBytes>(
            std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(p), size), [p, size] { ::munmap(p, size); });
    }
    ::close(fd);
    pennon_core::FontDefinition d;
    d.name = name;
    d.bold = bold;
    d.italic = italic;
    d.data = std::move(data);
    d.face_index = index;
    return d;
}

SystemFonts::SystemFonts(std::vector<SystemFace> faces, std::array<Cjk, 4> cjk_order)
    : faces_(std::move(faces)), cjk_order_(cjk_order) {
    // Reads the member, not the parameter, which has been moved from. The set lets
    // sort_device_fonts check fontconfig's answers against this database by file and index.
    for (const auto& f : faces_) database_files_.emplace(f.file, f.index);
}

// Listing asks fontconfig about each installed font, so the result is made once per process and
// shared; fonts installed later aren't seen.
std::shared_ptr<const std::vector<SystemFace>> SystemFonts::fontconfig_faces_once() {
    static const auto faces = std::make_shared<const std::vector<SystemFace>>(list_fontconfig_faces());
    return faces;
}

// Turns fontconfig's list into SystemFace records, sorted by file and index. Entries without a
// file or with an unusable index are dropped, and the list is empty when fontconfig isn't
// available.
std::vector<SystemFace> SystemFonts::list_fontconfig_faces() {
    std::vector<SystemFace> out;
    const Fontconfig* fc = fontconfig();
    if (!fc) return out;
    FcConfig* config = fc->config;
    FcPattern* pattern = fc->FcPatternCreate();
    FcObjectSet* objects =
        fc->FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* set = fc->FcFontList(config, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        SystemFace face;
        FcChar8* s = nullptr;
        // A font can carry several family names, for instance one per language; all are kept so
        // that a search by any of them finds the face. The strings belong to the pattern and are
        // copied before the set is destroyed.
        for (int n = 0; fc->FcPatternGetString(p, FC_FAMILY, n, &s) == FcResultMatch; ++n)
            face.families.emplace_back(reinterpret_cast<const char*>(s));
        if (fc->FcPatternGetString(p, FC_FILE, 0, &s) != FcResultMatch) continue;
        face.file = reinterpret_cast<const char*>(s);
        if (fc->FcPatternGetString(p, FC_POSTSCRIPT_NAME, 0, &s) == FcResultMatch)
            face.postscript_name = reinterpret_cast<const char*>(s);
        int value = 0;
        // fontconfig puts the instance number of a variable font in the bits above the low 16, so
        // such entries are dropped and only plain face numbers remain.
        if (fc->FcPatternGetInteger(p, FC_INDEX, 0, &value) != FcResultMatch || value < 0 || value > 0xFFFF) continue;
        face.index = static_cast<std::uint32_t>(value);
        double weight = FC_WEIGHT_REGULAR;
        // The weight may be stored as an integer or a double; if neither can be read, it stays
        // regular. The next step moves it to the OpenType scale, where fontconfig's 80 becomes 400
        // and its 200 becomes 700.
        if (fc->FcPatternGetInteger(p, FC_WEIGHT, 0, &value) == FcResultMatch) weight = value;
        else fc->FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
        face.weight = static_cast<int>(fc->FcWeightToOpenTypeDouble(weight));
        if (fc->FcPatternGetInteger(p, FC_SLANT, 0, &value) == FcResultMatch) face.italic = value != FC_SLANT_ROMAN;
        if (fc->FcPatternGetInteger(p, FC_WIDTH, 0, &value) == FcResultMatch) face.width = value;
        out.push_back(std::move(face));
    }
    if (set) fc->FcFontSetDestroy(set);
    fc->FcObjectSetDestroy(objects);
    fc->FcPatternDestroy(pattern);
    // fontconfig lists in no fixed order.
    std::sort(out.begin(), out.end(), [](const SystemFace& a, const SystemFace& b) {
        return std::tie(a.file, a.index) < std::tie(b.file, b.index);
    });
    return out;
}

// Gives the index in `faces_` of the family's closest face, or nothing when no face has that
// family name, ignoring ASCII case. A face of the wrong style is still returned if the family has
// no better one.
std::optional<std::size_t> SystemFonts::best_face(const std::string& family, bool bold, bool italic) const {
    const std::string want = pennon::ascii_lowercase(family);
    const int weight = bold ? 700 : 400;
    std::optional<std::size_t> best;
    std::tuple<int, int, int> best_cost{};
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        const auto& f = faces_[i];
        if (std::none_of(f.families.begin(), f.families.end(),
                         [&](const std::string& n) { return pennon::ascii_lowercase(n) == want; }))
            continue;
        // Normal width first, then the style, then the nearest weight.
        const std::tuple<int, int, int> cost{std::abs(f.width - 100), f.italic != italic ? 1 : 0,
                                             std::abs(f.weight - weight)};
        // Strictly less, so on a tie the earlier face stays.
        if (!best || cost < best_cost) {
            best = i;
            best_cost = cost;
        }
    }
    return best;
}

bool SystemFonts::has_char(std::size_t face, char32_t c) const { return has_chars(face, {&c, 1})[0]; }

std::vector<bool> SystemFonts::has_chars(std::size_t face, std::span<const char32_t> chars) const {
    // An index outside the database answers false for each character, keeping the result as long
    // as `chars`.
    if (face >= faces_.size()) return std::vector<bool>(chars.size(), false);
    // Mapped for this call alone, so asking about many faces doesn't keep their files mapped.
    MappedFile file(faces_[face].file);
    return face_has_chars(file.bytes(), faces_[face].index, chars);
}

// Registers the closest face of the family named in the query, under the query's own spelling. It
// returns without calling `reg` when the family is unknown or the file can't be loaded.
void SystemFonts::load_device_font(const pennon_core::FontQuery& query, const pennon_core::RegisterFont& reg) {
    const std::string want = pennon::ascii_lowercase(query.name);
    std::optional<std::string> family;
    for (const auto& f : faces_) {
        for (const auto& n : f.families)
            if (pennon::ascii_lowercase(n) == want) {
                family = n;
                break;
            }
        if (family) break;
    }
    if (!family) return;
    if (*family != query.name)
        PENNON_INFO(kSystemFontsTarget, "Device font \"{}\" matched case-insensitively to \"{}\"", query.name, *family);
    auto face = best_face(*family, query.bold, query.italic);
    if (!face) return;
    const auto& f = faces_[*face];
    PENNON_INFO(kSystemFontsTarget, "Loading device font \"{}\" for \"{}\" (italic: {}, bold: {})", f.postscript_name,
                query.name, query.italic, query.bold);
    // The style flags describe the face found, not the one asked for: a bold query answered by a
    // face of weight 400 registers it as not bold, while weights of 500 and 600 count as bold.
    auto definition = load_font_from_file(f.file, query.name, f.index, f.weight > 400, f.italic);
    if (!definition) {
        PENNON_ERROR(kSystemFontsTarget, "Couldn't load the font from the font database: {}", definition.error());
        return;
    }
    reg(std::move(*definition));
}

std::vector<pennon_core::FontQuery> SystemFonts::sort_device_fonts(const pennon_core::FontQuery& query,
                                                                   const pennon_core::RegisterFont& reg) {
    std::vector<pennon_core::FontQuery> out;
    const Fontconfig* fc = fontconfig();
    if (!fc) return out;
    FcConfig* config = fc->config;
    // fontconfig takes a C string, which would end at the null character and rank fonts for a
    // shortened name.
    if (query.name.find('\0') != std::string::npos) {
        PENNON_ERROR(kSystemFontsTarget, "Cannot sort device fonts: {}", "Malformed font family");
        return out;
    }
    FcPattern* pattern = fc->FcPatternCreate();
    bool ok =
        pattern && fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(query.name.c_str()));
    if (ok && query.bold) ok = fc->FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (ok && query.italic) ok = fc->FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    // fontconfig expects both substitutions before a sort: this one applies the user's rules and
    // aliases, FcDefaultSubstitute fills in what is still unset.
    if (ok) ok = fc->FcConfigSubstitute(config, pattern, FcMatchPattern);
    if (!ok) {
        PENNON_ERROR(kSystemFontsTarget, "Cannot sort device fonts: Internal fontconfig error: {}", "operation failed");
        if (pattern) fc->FcPatternDestroy(pattern);
        return out;
    }
    fc->FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    // FcFalse keeps the whole ranking; with trimming, fontconfig would leave out fonts that add no
    // characters to those before them.
    FcFontSet* set = fc->FcFontSort(config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* format = nullptr;
        FcChar8* fullname = nullptr;
        FcChar8* file = nullptr;
        const bool has_fullname = fc->FcPatternGetString(p, FC_FULLNAME, 0, &fullname) == FcResultMatch;
        // Only faces that fontconfig reports as TrueType go on; others, such as CFF ones, are
        // skipped.
        if (fc->FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0) {
            if (has_fullname)
                PENNON_DEBUG(kSystemFontsTarget, "Skipping font '{}' because it's not a TTF (it doesn't have a name)",
                             reinterpret_cast<const char*>(fullname));
            continue;
        }
        int index = 0, weight = 0, slant = 0;
        if (!has_fullname || fc->FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch ||
            fc->FcPatternGetInteger(p, FC_INDEX, 0, &index) != FcResultMatch ||
            fc->FcPatternGetInteger(p, FC_WEIGHT, 0, &weight) != FcResultMatch ||
            fc->FcPatternGetInteger(p, FC_SLANT, 0, &slant) != FcResultMatch || index < 0 || index > 0xFFFF)
            continue;
        const bool bold = weight >= FC_WEIGHT_BOLD;
        // Oblique faces have a higher slant value than italic ones, so they count as italic too.
        const bool italic = slant >= FC_SLANT_ITALIC;
        const std::string name = reinterpret_cast<const char*>(fullname);
        std::pair<std::string, std::uint32_t> key{reinterpret_cast<const char*>(file),
                                                  static_cast<std::uint32_t>(index)};
        // fontconfig ranks; the answers are the database's faces (all that
        // fontconfig lists, unless the database was given its own). A ranking
        // runs to a dozen faces of megabytes and text mostly needs the first:
        // each is loaded when asked for.
        if (!database_files_.contains(key)) continue;
        // The first file seen for a name and style is kept, even from an earlier sort, and
        // load_sorted_device_font will load that one.
        sorted_faces_.try_emplace({name, bold, italic}, std::move(key));
        out.push_back({name, bold, italic});
    }
    if (set) fc->FcFontSetDestroy(set);
    fc->FcPatternDestroy(pattern);
    return out;
}

// Loads a face that sort_device_fonts has listed, looked up by the same name, bold and italic; an
// unlisted one does nothing.
void SystemFonts::load_sorted_device_font(const pennon_core::FontQuery& face, const pennon_core::RegisterFont& reg) {
    auto it = sorted_faces_.find({face.name, face.bold, face.italic});
    // Registered faces are known by file and index, so one that was already handed over isn't
    // registered again, even under another name.
    if (it == sorted_faces_.end() || registered_fonts_.contains(it->second)) return;
    const auto& [file, index] = it->second;
    auto definition = load_font_from_file(file, face.name, index, face.bold, face.italic);
    if (!definition) {
        PENNON_ERROR(kSystemFontsTarget, "Error loading font from fontconfig: {}", definition.error());
        return;
    }
    // Marked only after a successful load, so a face whose file couldn't be read is tried again on
    // the next request.
    registered_fonts_.insert(it->second);
    reg(std::move(*definition));
}

// Reduces the known fallback names to the installed families, in order of preference: those tagged
// with a CJK variant first, in `cjk_order_`, then the general ones.
void SystemFonts::make_candidates() {
    std::vector<std::pair<std::string, std::optional<Cjk>>> names;
    for (auto& [n, v] : tagged_candidate_names(cjk_order_, NameColumn::LinuxFamily)) names.emplace_back(n, v);
    for (const char* n : general_candidate_names(NameColumn::LinuxFamily)) names.emplace_back(n, std::nullopt);
    std::vector<std::optional<std::string>> installed(names.size());
    for (const auto& f : faces_)
        for (const auto& family : f.families)
            for (std::size_t i = 0; i < names.size(); ++i)
                if (!installed[i] && pennon::ascii_lowercase(family) == pennon::ascii_lowercase(names[i].first))
                    installed[i] = family;
    // Set even when nothing is installed, so the search isn't repeated for each character.
    candidates_.emplace();
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!installed[i]) continue;
        // Two candidate names can lead to the same installed family. The first is kept, so a
        // tagged entry wins over a general one.
        if (std::any_of(candidates_->begin(), candidates_->end(),
                        [&](const auto& c) { return c.first == *installed[i]; }))
            continue;
        candidates_->emplace_back(*installed[i], names[i].second);
        listed += fmt::format("{}\"{}\"", listed.empty() ? "" : ", ", *installed[i]);
    }
    PENNON_INFO(kSystemFontsTarget, "Device font fallback: {} of {} candidate fonts installed: [{}]",
                candidates_->size(), names.size(), listed);
}

std::optional<pennon_core::FontQuery> SystemFonts::answer(const std::string& name, std::size_t face) const {
    if (face >= faces_.size()) return std::nullopt;
    // Reports the style of the face itself, matching the flags it was registered with, which may
    // differ from the query's.
    return pennon_core::FontQuery{name, faces_[face].weight > 400, faces_[face].italic};
}

std::optional<pennon_core::FontQuery> SystemFonts::load_fallback_font_for_char(const pennon_core::FontQuery& query,
                                                                               char32_t c,
                                                                               std::optional<pennon_core::CjkHint> hint,
                                                                               const RegisterFontTaken& reg) {
    // The hint isn't part of the key because it only reorders the candidates and never removes
    // one.
    const auto miss = std::make_tuple(c, query.bold, query.italic);
    if (misses_.contains(miss)) return std::nullopt;
    if (!candidates_) make_candidates();
    std::vector<const std::pair<std::string, std::optional<Cjk>>*> order;
    if (hint) {
        // The two enums are matched by number, so their values have to stay in step. With
        // candidates A (tag 1), B (tag 2) and C (no tag), a hint of 2 gives the order B, A, C.
        const auto wanted = static_cast<Cjk>(static_cast<std::uint8_t>(*hint));
        for (const auto& cand : *candidates_)
            if (cand.second == wanted) order.push_back(&cand);
        for (const auto& cand : *candidates_)
            if (cand.second != wanted) order.push_back(&cand);
    } else {
        for (const auto& cand : *candidates_) order.push_back(&cand);
    }
    for (const auto* cand : order) {
        auto face = best_face(cand->first, query.bold, query.italic);
        if (!face || failed_.contains(*face)) continue;
        auto loaded =
            std::find_if(loaded_.begin(), loaded_.end(), [&](const LoadedFace& l) { return l.face == *face; });
        if (loaded != loaded_.end()) {
            const auto& d = loaded->definition;
            // A loaded face is asked through the bytes it already holds, and if it lacks the
            // character the search moves on without registering it again.
            if (face_has_char(*d.data, d.face_index, c)) return answer(cand->first, *face);
            continue;
        }
        // Checked through a short-lived mapping first, so a face without the character is neither
        // registered nor counted towards the cap.
        if (!has_char(*face, c)) continue;
        // Reached only when a face not yet loaded has the character. Leaving the loop, not the
        // method, lets the search over `loaded_` below still find a substitute.
        if (loaded_.size() >= kMaxFallbackFaces) {
            if (!cap_logged_) {
                cap_logged_ = true;
                PENNON_WARN(kSystemFontsTarget,
                            "Device font fallback: {} faces loaded ({} MB mapped), so {} takes one of them or stays "
                            "undrawn (logged once)",
                            kMaxFallbackFaces, megabytes(mapped_bytes_), describe_char(c));
            }
            break;
        }
        const auto& f = faces_[*face];
        auto definition = load_font_from_file(f.file, cand->first, f.index, f.weight > 400, f.italic);
        if (!definition) {
            PENNON_WARN(kSystemFontsTarget, "Device font fallback: can't load {}: {}", cand->first, definition.error());
            failed_.insert(*face);
            continue;
        }
        const std::uint64_t size = definition->data->size();
        // `reg` can refuse the face. It then joins `failed_`, like a file that can't be loaded,
        // and later searches pass over it.
        if (!reg(*definition)) {
            failed_.insert(*face);
            continue;
        }
        mapped_bytes_ += size;
        // The definition is kept so that later characters can be looked up in its data; `size` was
        // read earlier because this moves the definition away.
        loaded_.push_back({cand->first, *face, std::move(*definition)});
        PENNON_INFO(kSystemFontsTarget,
                    "Device font fallback: '{}' from {} ({} MB mapped; {} of {} faces, {} MB mapped in all)",
                    describe_char(c), cand->first, megabytes(size), loaded_.size(), kMaxFallbackFaces,
                    megabytes(mapped_bytes_));
        return answer(cand->first, *face);
    }
    // Last resort: any loaded face with the character will do, even one whose style differs from
    // the query.
    for (const auto& l : loaded_)
        if (face_has_char(*l.definition.data, l.definition.face_index, c)) return answer(l.name, l.face);
    // The set is bounded; once it is full, further misses still return nothing but are searched
    // for again each time.
    if (misses_.size() < kMaxRememberedMisses) misses_.insert(miss);
    if (!miss_logged_) {
        miss_logged_ = true;
        PENNON_INFO(kSystemFontsTarget,
                    "Device font fallback: no installed fallback font has {} (further misses not logged)",
                    describe_char(c));
    }
    return std::nullopt;
}

}  // namespace pennon_frontend
