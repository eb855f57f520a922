/*
 * Turns font requests into Font objects that are cached until the program ends. Find() is the
 * centre: it builds a key, lets MatchFamily() choose a file for a family name, loads the face and
 * stores the result, while roles, scripts and other weights are requests passed to it.
 * MatchFamily() has two builds, one using fontconfig and one using a bundled list in the browser.
 * The store and the generation counter are shared without a lock.
 */
#include "engine/ui/Font.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#else
#include <fstream>
#include <nlohmann/json.hpp>
using FcConfig = void;   // the browser build matches its bundled faces itself (MatchFamily below)
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/ui/FontFace.h"

namespace {
// Raised when the default language or a font's fallbacks are set, so that users of Generation()
// can notice the change.
uint64_t generation = 1;

std::string Lower(std::string s) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // UTF-8 bytes can be where char is signed.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// fontconfig knows Chinese by region, not by script.
std::string FontconfigLanguage(const std::string& bcp47) {
    std::string l = Lower(bcp47);
    // Script tags are tested before regions: "zh-Hant-HK" becomes "zh-tw", while plain "zh-HK"
    // becomes "zh-hk" below. rfind(…, 0) == 0 is a prefix test.
    if (l == "zh-hans" || l.rfind("zh-hans-", 0) == 0 || l == "zh" || l == "zh-cn" || l == "zh-sg") return "zh-cn";
    if (l == "zh-hant" || l.rfind("zh-hant-", 0) == 0 || l == "zh-tw") return "zh-tw";
    if (l == "zh-hk" || l == "zh-mo") return "zh-hk";
    return l;
}

// Owns the fontconfig configuration and every Font. `config` may stay null, in which case the
// fontconfig MatchFamily() finds nothing.
struct FontStore {
    FcConfig* config = nullptr;
    std::map<std::string, std::unique_ptr<Font>> fonts;
    std::string defaultLanguage = "en";

#ifdef __EMSCRIPTEN__
    FontStore() = default;
#else
    FontStore() {
        // The game's own configuration unless the environment names one.
        const char* env = std::getenv("FONTCONFIG_FILE");
        std::string own = Resources::ContentDir() + "/fonts.conf";
        std::error_code ec;
        // A variable that is set but empty counts as unset. The error_code overload keeps a failed
        // file check from throwing.
        if ((!env || !*env) && std::filesystem::exists(own, ec)) {
            config = FcConfigCreate();
            if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(own.c_str()), FcTrue) ||
                !FcConfigBuildFonts(config)) {
                QB_WARN("Ui", "cannot load the font configuration {}; using the system's", own);
                FcConfigDestroy(config);
                // Null again, so that the system configuration below is tried.
                config = nullptr;
            }
        }
        if (!config) config = FcInitLoadConfigAndFonts();
        if (!config) QB_WARN("Ui", "fontconfig did not start; only font files named directly can load");
    }
    // The configuration has to be released before FcFini() shuts the library down.
    ~FontStore() {
        fonts.clear();
        if (config) FcConfigDestroy(config);
        FcFini();
    }
#endif
};
// Built on first use, which is also when fontconfig starts.
FontStore& Store() {
    static FontStore store;
    return store;
}

// Requests with equal keys share one Font. Case and equivalent language tags do not matter:
// "Inter", 500, upright, "zh-Hans" gives "inter|500|false|zh-cn", the same as with "zh-CN". A file
// request is keyed by path and index alone.
std::string KeyOf(const FontRequest& r) {
    return r.file.empty()
               ? fmt::format("{}|{}|{}|{}", Lower(r.family), r.weight, r.italic, FontconfigLanguage(r.language))
               : fmt::format("file:{}|{}", r.file, r.index);
}

struct Match {
    std::string file, family;
    int index = 0;
    bool exact = false;
};

#ifdef __EMSCRIPTEN__
/// The faces the page preloads into /fonts, listed in /fonts/fonts.json: the request's family at
/// the nearest weight, else the body face.
bool MatchFamily(FcConfig*, const FontRequest& r, Match& out) {
    struct Face {
        std::string family, file;
        int weight;
    };
    // The list is read once, on the first match; a missing file gives a discarded value, which is
    // not an array.
    static const std::vector<Face> faces = [] {
        std::vector<Face> list;
        std::ifstream in("/fonts/fonts.json");
        auto json = nlohmann::json::parse(in, nullptr, false);
        if (!json.is_array()) {
            QB_WARN("Ui", "no bundled font list (/fonts/fonts.json); text draws nothing");
            return list;
        }
        for (auto& f : json)
            if (f.is_object() && f.value("family", "") != "")
                list.push_back({f.value("family", ""), "/fonts/" + f.value("file", ""), f.value("weight", 400)});
        return list;
    }();
    const Face* best = nullptr;
    for (const std::string& family : {r.family, std::string("Inter")}) {
        // With faces at 400 and 700, a request for 500 takes 400 (100 away against 200). On a tie
        // the face listed first stays, since the comparison is strict.
        for (const Face& f : faces)
            if (Lower(f.family) == Lower(family) &&
                (!best || std::abs(f.weight - r.weight) < std::abs(best->weight - r.weight)))
                best = &f;
        if (best) break;
    }
    if (!best) return false;
    out.file = best->file;
    out.index = 0;
    out.family = best->family;
    // An empty family asks for no particular face, so whatever is found counts as exact and causes
    // no warning.
    out.exact = r.family.empty() || Lower(best->family) == Lower(r.family);
    return true;
}
#else
bool MatchFamily(FcConfig* config, const FontRequest& r, Match& out) {
    if (!config) return false;
    FcPattern* p = FcPatternCreate();
    if (!r.family.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(r.family.c_str()));
    // fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddDouble(p, FC_WEIGHT, FcWeightFromOpenTypeDouble(r.weight));
    FcPatternAddInteger(p, FC_SLANT, r.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    std::string lang = FontconfigLanguage(r.language);
    if (!lang.empty()) FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    // Both substitutions must precede FcFontMatch(): the first applies the configuration's rules,
    // the second fills in what the pattern leaves open.
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    // Returns the nearest font rather than only the family asked for, which is why `exact` is
    // worked out below.
    FcPattern* m = FcFontMatch(config, p, &result);
    FcPatternDestroy(p);
    if (!m) return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // Copied into a std::string because the text belongs to `m`, destroyed at the end.
        out.file = reinterpret_cast<const char*>(file);
        int index = 0;
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        out.index = index;
        FcChar8* fam = nullptr;
        out.exact = r.family.empty();
        // A face can carry several family names, for instance in different languages. The first
        // becomes the reported name, but a match with any of them is exact.
        for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            std::string f = reinterpret_cast<const char*>(fam);
            if (i == 0) out.family = f;
            if (Lower(f) == Lower(r.family)) out.exact = true;
        }
    }
    FcPatternDestroy(m);
    return ok;
}
#endif

FontRequest Request(std::string family, int weight, std::string language = "") {
    FontRequest r;
    r.family = std::move(family), r.weight = weight, r.language = std::move(language);
    return r;
}

FontRequest RoleRequest(FontRole role) {
    switch (role) {
    case FontRole::Display: return Request("Inter Display", 700);
    case FontRole::Body: return Request("Inter", 500);
    case FontRole::Mono: return Request("JetBrains Mono", 500);
    }
    return Request("Inter", 500);
}
}   // namespace

// `face` is a plain pointer that is not owned here and may be null. `languageKey_` is computed
// from `language_`, so `language_` must be declared before it in the class.
Font::Font(const FontRequest& request, std::string family, std::string file, FontFace* face)
    : request_(request),
      family_(std::move(family)),
      language_(request.language),
      languageKey_(KeyOfLanguage(language_)),
      file_(std::move(file)),
      face_(face) {}

// Knows two weights only, split at 600. For a font requested at 500, AtWeight(400) returns the
// font itself, while AtWeight(700) looks up the 700 face. A font named by file, or one without a
// face, has no other weight. The result is never null.
Font* Font::AtWeight(int weight) {
    if (!request_.file.empty() || !face_) return this;
    bool bold = weight >= 600;
    if (bold == (request_.weight >= 600)) return this;
    // A reference to the member pointer, so the assignments below fill the cache.
    Font*& cached = bold ? bold_ : regular_;
    if (!cached) {
        FontRequest r = request_;
        r.weight = bold ? 700 : 400;
        cached = Find(r);
        if (cached->Missing()) cached = this;
    }
    return cached;
}

// Reduces a tag to its primary language, except that Chinese is split by script: "en_US" gives
// "en", "zh_TW" gives "zh-hant" and "zh-CN" gives "zh-hans". An empty tag stays empty.
std::string Font::KeyOfLanguage(const std::string& tag) {
    std::string l;
    for (char ch : tag) l += static_cast<char>(std::tolower(static_cast<unsigned char>(ch == '_' ? '-' : ch)));
    if (l.rfind("zh", 0) == 0) {
        if (l.find("hant") != std::string::npos || l == "zh-tw" || l == "zh-hk" || l == "zh-mo") return "zh-hant";
        return "zh-hans";
    }
    return l.substr(0, l.find('-'));
}

// Never returns null: when nothing loads, a Font without a face is cached as well, so the search
// and its warnings are not repeated. Pointers stay valid as the map grows, because each Font is
// held by its own unique_ptr.
Font* Font::Find(const FontRequest& request) {
    auto& store = Store();
    std::string key = KeyOf(request);
    if (auto it = store.fonts.find(key); it != store.fonts.end()) return it->second.get();

    FontFace* face = nullptr;
    std::string family = request.family, file = request.file;
    if (!request.file.empty()) {
        face = FontFaces::Load(request.file, request.index);
        if (!face) {
            // Stand in with the body font's face (warned by the loader).
            Font* body = ForRole(FontRole::Body);
            // If the body font uses this same file, its face cannot help either, so `face` stays
            // null.
            if (body->File() != request.file) face = body->Face(), family = body->Family(), file = body->File();
        }
    } else {
        Match m;
        if (MatchFamily(store.config, request, m)) {
            face = FontFaces::Load(m.file, m.index);
            if (!m.exact) QB_WARN("Ui", "font \"{}\" is not installed; using \"{}\"", request.family, m.family);
            family = m.family, file = m.file;
        } else {
            QB_WARN("Ui", "no font matches \"{}\"; its text draws nothing", request.family);
        }
    }
    auto font = std::make_unique<Font>(request, family, file, face);
    Font* raw = font.get();
    // Stored under the key of the original request, even when a substitute was found.
    store.fonts.emplace(key, std::move(font));
    return raw;
}

Font* Font::ForRole(FontRole role) { return Find(RoleRequest(role)); }

Font* Font::ForScript(FontScript script) {
    switch (script) {
    case FontScript::Korean: return Find(Request("Noto Sans CJK KR", 400, "ko"));
    case FontScript::Japanese: return Find(Request("Noto Sans CJK JP", 400, "ja"));
    case FontScript::ChineseSimplified: return Find(Request("Noto Sans CJK SC", 400, "zh-Hans"));
    case FontScript::ChineseTraditional: return Find(Request("Noto Sans CJK TC", 400, "zh-Hant"));
    case FontScript::Thai: return Find(Request("Noto Sans Thai", 400, "th"));
    }
    return ForRole(FontRole::Body);
}

// The list is fixed by the first call. Fonts that report Missing() are left out; the others keep
// this order, with the general "Noto Sans" last.
const std::vector<Font*>& Font::DefaultFallbacks() {
    static const std::vector<Font*> list = [] {
        std::vector<Font*> l;
        for (auto s : {FontScript::Korean, FontScript::Japanese, FontScript::ChineseSimplified,
                       FontScript::ChineseTraditional, FontScript::Thai})
            if (Font* f = ForScript(s); !f->Missing()) l.push_back(f);
        if (Font* wide = Find(Request("Noto Sans", 400, "en")); !wide->Missing()) l.push_back(wide);
        return l;
    }();
    return list;
}

void Font::SetDefaultLanguage(std::string language) {
    // Setting the same language again leaves the generation unchanged.
    if (Store().defaultLanguage == language) return;
    Store().defaultLanguage = std::move(language);
    ++generation;
}

const std::string& Font::DefaultLanguage() { return Store().defaultLanguage; }
uint64_t Font::Generation() { return generation; }

// Glyph 0 is the "not defined" glyph. Only this font's own face is asked, not its fallbacks.
bool Font::HasGlyph(char32_t c) const { return face_ && face_->GlyphFor(c) != 0; }
float Font::Ascender() const { return face_ ? face_->ascender : 0.8f; }
float Font::Descender() const { return face_ ? face_->descender : 0.2f; }
float Font::LineGap() const { return face_ ? face_->lineGap : 0; }
float Font::UnderlinePosition() const { return face_ ? face_->underlinePosition : 0.1f; }
float Font::UnderlineThickness() const { return face_ ? face_->underlineThickness : 0.05f; }

void Font::SetFallbacks(std::vector<Font*> fallbacks) {
    // Null entries and the font itself are dropped, so a font is never its own direct fallback;
    // duplicates stay.
    fallbacks.erase(std::remove_if(fallbacks.begin(), fallbacks.end(), [this](Font* f) { return !f || f == this; }),
                    fallbacks.end());
    fallbacks_ = std::move(fallbacks);
    // Raised on every call, even when the new list equals the old one.
    ++generation;
}
