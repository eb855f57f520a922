#pragma once
// One typed reader for the JSON files the program reads (profile, content, baked data).
// A JsonRecord wraps one JSON object: each field is read by name with its type, a default and,
// for numbers, a range. A field that is missing (or null) takes its default; one that is there
// but of the wrong kind or out of range takes the default too and adds one problem to the
// file's JsonDiagnostics, naming the file, the record and the field. Nothing throws: a damaged
// file gives problems and defaults, and the caller decides whether the result is usable.
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

/// Every problem found while reading one file.
struct JsonDiagnostics {
    struct Problem {
        std::string record;    ///< "rooms[2] \"hall\"", "records[0]"; empty for the top level
        std::string field;     ///< the key; empty when the record itself is at fault
        std::string message;   ///< "expected a number", "12 is outside 0..4"
    };
    std::string file;
    std::vector<Problem> problems;
    /// The same problems as lines: "<file>: <record>: <field>: <message>" (empty parts left out).
    std::vector<std::string> errors;

    void Error(std::string_view record, std::string_view field, std::string_view message);
    bool Ok() const { return problems.empty(); }
    /// "record.field" (or the one that is not empty) of problem `i`: a short name for a summary.
    std::string PathOf(size_t i) const;
    /// One warning per problem, under `tag`.
    void LogWarnings(std::string_view tag, std::string_view suffix = "") const;
};

/// Whether a missing field is a problem.
enum class JsonNeed { Optional, Required };

/// One JSON object being read.
class JsonRecord {
public:
    using json = nlohmann::json;

    /// Reports "expected an object" when `j` is not one (every read then gives its default).
    JsonRecord(const json& j, std::string name, JsonDiagnostics& diagnostics);

    const std::string& Name() const { return name_; }
    bool Ok() const { return ok_; }
    /// The key is there and not null.
    bool Has(const char* key) const;
    JsonDiagnostics& Diagnostics() const { return d_; }

    /// The value of `key` (null counts as missing), marked as read; reports a missing required one.
    const json* Get(const char* key, JsonNeed need = JsonNeed::Optional);
    void Fault(const char* key, std::string_view message);

    std::string String(const char* key, std::string def = {}, JsonNeed need = JsonNeed::Optional);
    bool Bool(const char* key, bool def, JsonNeed need = JsonNeed::Optional);
    std::optional<bool> OptBool(const char* key);
    /// A finite number within lo..hi; outside it, a problem and `def`.
    float Float(const char* key, float def, float lo = -std::numeric_limits<float>::max(),
                float hi = std::numeric_limits<float>::max(), JsonNeed need = JsonNeed::Optional);
    /// A whole number within lo..hi. With `clamp`, one outside the range is clamped without a
    /// problem (counters that merely overflowed); otherwise it is a problem and `def`.
    int64_t Int(const char* key, int64_t def, int64_t lo, int64_t hi, JsonNeed need = JsonNeed::Optional,
                bool clamp = false);
    template <typename I>
    void IntInto(const char* key, I& out, bool clamp = true) {
        out = static_cast<I>(
            Int(key, out, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), JsonNeed::Optional, clamp));
    }
    /// One of `names` by its text; the index, or `def`.
    template <size_t N>
    int Enum(const char* key, const std::array<const char*, N>& names, int def) {
        const json* v = Get(key);
        if (!v) return def;
        if (v->is_string())
            for (size_t i = 0; i < N; ++i)
                if (v->get_ref<const std::string&>() == names[i]) return static_cast<int>(i);
        std::string list;
        for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        Fault(key, "unknown value " + v->dump() + " (one of " + list + ")");
        return def;
    }

    /// N finite numbers in a list, each within lo..hi.
    template <int N>
    std::optional<glm::vec<N, float>> Vec(const char* key, JsonNeed need = JsonNeed::Optional, float lo = -1e9f,
                                          float hi = 1e9f, const char* shape = nullptr) {
        const json* v = Get(key, need);
        if (!v) return std::nullopt;
        return VecOf<N>(*v, key, lo, hi, shape);
    }
    template <int N>
    std::optional<glm::vec<N, float>> VecOf(const json& v, const char* key, float lo = -1e9f, float hi = 1e9f,
                                            const char* shape = nullptr) {
        glm::vec<N, float> out(0);
        if (!v.is_array() || v.size() != static_cast<size_t>(N)) {
            Fault(key, shape ? std::string("expected ") + shape : "expected " + std::to_string(N) + " numbers");
            return std::nullopt;
        }
        for (int i = 0; i < N; ++i) {
            const json& e = v[static_cast<size_t>(i)];
            if (!e.is_number()) {
                Fault(key, shape ? std::string("expected ") + shape : "expected " + std::to_string(N) + " numbers");
                return std::nullopt;
            }
            double d = e.get<double>();
            if (!(d >= lo && d <= hi)) {
                Fault(key, NumberText(d) + " is outside " + NumberText(lo) + ".." + NumberText(hi));
                return std::nullopt;
            }
            out[i] = static_cast<float>(d);
        }
        return out;
    }
    /// A list of N-number lists; a bad element is a problem and is left out.
    template <int N>
    std::vector<glm::vec<N, float>> VecList(const char* key, JsonNeed need = JsonNeed::Optional, float lo = -1e9f,
                                            float hi = 1e9f, const char* shape = nullptr) {
        std::vector<glm::vec<N, float>> out;
        const json* v = List(key, need);
        if (!v) return out;
        out.reserve(v->size());
        for (const json& e : *v)
            if (auto p = VecOf<N>(e, key, lo, hi, shape)) out.push_back(*p);
        return out;
    }
    /// "#rrggbb" as 0..1.
    std::optional<glm::vec3> Color(const char* key);
    /// A list (or nullptr: missing, or not a list, which is a problem).
    const json* List(const char* key, JsonNeed need = JsonNeed::Optional);
    /// Each element of the list `key` that is an object, as a record named "key[i]" (plus the
    /// element's `idKey` text when it has one, and prefixed "parent." when this record is itself
    /// nested); an element that is not an object is a problem.
    template <typename F>
    void Records(const char* key, F read, JsonNeed need = JsonNeed::Optional, const char* idKey = nullptr) {
        const json* v = List(key, need);
        if (!v) return;
        for (size_t i = 0; i < v->size(); ++i) {
            JsonRecord r((*v)[i], ElementName(key, i, (*v)[i], idKey), d_);
            r.nested_ = true;
            if (r.Ok()) read(r, i);
        }
    }
    /// The object under `key` as a record named after the key.
    std::optional<JsonRecord> Child(const char* key, JsonNeed need = JsonNeed::Optional);

    /// Reports every key that no read asked for (strict formats: a misspelt field is a fault).
    void Finish();

    /// A compact text for a number in a message ("12", "0.5", "1e+30").
    static std::string NumberText(double v);

private:
    std::string ElementName(const char* key, size_t i, const json& e, const char* idKey) const;

    const json& j_;
    std::string name_;
    JsonDiagnostics& d_;
    std::set<std::string, std::less<>> used_;
    bool ok_ = true;
    bool nested_ = false;   // a record inside a list or another record: its children carry its name
};

namespace JsonReader {
/// Parses `text` without exceptions; nullopt (and a problem "not valid JSON") when it is not JSON.
std::optional<nlohmann::json> Parse(std::string_view text, JsonDiagnostics& diagnostics);
}   // namespace JsonReader
