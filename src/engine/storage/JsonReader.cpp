/*
 * Reads typed fields from parsed JSON, collecting problems instead of stopping at the first one.
 * Parse turns text into a tree, and a JsonRecord wraps one object of it. The typed getters fetch
 * through Get, which notes the key as used, then check type and range and fall back on a bad
 * value. Finish reports the keys nobody asked for, so it has to come after all the reads. Child
 * records report into the same diagnostics as their parent.
 */
#include "engine/storage/JsonReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

// Stores each problem twice, in parts and as a finished line, so both lists keep the same order
// and length. File "a.json", record "door", field "width" and message "missing" give "a.json:
// door: width: missing".
void JsonDiagnostics::Error(std::string_view record, std::string_view field, std::string_view message) {
    problems.push_back({std::string(record), std::string(field), std::string(message)});
    std::string line = file.empty() ? std::string() : file + ": ";
    if (!record.empty()) line += std::string(record) + ": ";
    if (!field.empty()) line += std::string(field) + ": ";
    line += message;
    errors.push_back(std::move(line));
}

std::string JsonDiagnostics::PathOf(size_t i) const {
    const Problem& p = problems[i];
    if (p.record.empty()) return p.field;
    if (p.field.empty()) return p.record;
    return p.record + "." + p.field;
}

void JsonDiagnostics::LogWarnings(std::string_view tag, std::string_view suffix) const {
    for (const auto& line : errors) Log::Warn(tag, line + std::string(suffix));
}

JsonRecord::JsonRecord(const json& j, std::string name, JsonDiagnostics& diagnostics)
    : j_(j), name_(std::move(name)), d_(diagnostics) {
    // Reported once here; with ok_ false the getters then return their fallbacks and Finish does
    // nothing, so one wrong value does not cause a string of errors.
    if (!j_.is_object()) {
        d_.Error(name_, "", "expected an object");
        ok_ = false;
    }
}

bool JsonRecord::Has(const char* key) const {
    if (!ok_) return false;
    auto it = j_.find(key);
    return it != j_.end() && !it->is_null();
}

const JsonRecord::json* JsonRecord::Get(const char* key, JsonNeed need) {
    // Noted even if the field is missing or turns out to have the wrong type, so Finish does not
    // report it a second time as unknown.
    used_.insert(key);
    if (!ok_) return nullptr;
    auto it = j_.find(key);
    // An explicit null is treated like an absent field: an error if required, otherwise the
    // default.
    if (it == j_.end() || it->is_null()) {
        if (need == JsonNeed::Required) d_.Error(name_, key, "missing");
        return nullptr;
    }
    return &*it;
}

void JsonRecord::Fault(const char* key, std::string_view message) { d_.Error(name_, key, message); }

std::string JsonRecord::String(const char* key, std::string def, JsonNeed need) {
    const json* v = Get(key, need);
    if (!v) return def;
    if (!v->is_string()) {
        Fault(key, "expected a text");
        return def;
    }
    return v->get<std::string>();
}

bool JsonRecord::Bool(const char* key, bool def, JsonNeed need) {
    const json* v = Get(key, need);
    if (!v) return def;
    if (!v->is_boolean()) {
        Fault(key, "expected true or false");
        return def;
    }
    return v->get<bool>();
}

std::optional<bool> JsonRecord::OptBool(const char* key) {
    if (!Has(key)) {
        // Has does not note the key, so the path that skips Get must.
        used_.insert(key);
        return std::nullopt;
    }
    const json* v = Get(key);
    if (!v->is_boolean()) {
        Fault(key, "expected true or false");
        // The field is present though malformed, so the caller gets false, not the nullopt that
        // means absent.
        return false;
    }
    return v->get<bool>();
}

float JsonRecord::Float(const char* key, float def, float lo, float hi, JsonNeed need) {
    const json* v = Get(key, need);
    if (!v) return def;
    if (!v->is_number()) {
        Fault(key, "expected a number");
        return def;
    }
    double d = v->get<double>();
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(d >= lo && d <= hi)) {
        Fault(key, NumberText(d) + " is outside " + NumberText(lo) + ".." + NumberText(hi));
        return def;
    }
    return static_cast<float>(d);
}

int64_t JsonRecord::Int(const char* key, int64_t def, int64_t lo, int64_t hi, JsonNeed need, bool clamp) {
    const json* v = Get(key, need);
    if (!v) return def;
    // Whole numbers written as 3.0 count; beyond the 64-bit range they saturate.
    bool whole = v->is_number_integer() || (v->is_number_float() && std::isfinite(v->get<double>()) &&
                                            std::trunc(v->get<double>()) == v->get<double>());
    if (!whole) {
        Fault(key, "expected a whole number");
        return def;
    }
    int64_t n;
    bool above = false, below = false;
    if (v->is_number_unsigned()) {
        uint64_t u = v->get<uint64_t>();
        // Compared as unsigned: a value above the signed 64-bit maximum would turn negative if
        // cast first and slip past the upper limit.
        above = u > static_cast<uint64_t>(hi);
        n = above ? hi : static_cast<int64_t>(u);
    } else if (v->is_number_integer()) {
        n = v->get<int64_t>();
    } else {
        double d = v->get<double>();
        // Casting a double outside the 64-bit range is undefined, so values are cut off at 9.2e18,
        // just inside it.
        if (d >= 9.2e18)
            above = true, n = hi;
        else if (d <= -9.2e18)
            below = true, n = lo;
        else
            n = static_cast<int64_t>(d);
    }
    // The earlier flags must be kept: a saturated n equals the limit, and this comparison alone
    // would accept it.
    above = above || n > hi;
    below = below || n < lo;
    if (above || below) {
        // With limits 1..10, a value of 25 becomes 10 when clamping; otherwise it is reported and
        // the default returned.
        if (clamp) return above ? hi : lo;
        Fault(key, fmt::format("{} is outside {}..{}", v->dump(), lo, hi));
        return def;
    }
    return n;
}

std::optional<glm::vec3> JsonRecord::Color(const char* key) {
    const json* v = Get(key);
    if (!v) return std::nullopt;
    std::string s = v->is_string() ? v->get<std::string>() : "";
    unsigned r = 0, g = 0, b = 0;
    // Each digit is checked first because sscanf is more lenient: "%2x" also takes signs and
    // leading spaces, so "#+1+2+3" would pass.
    bool hex = s.size() == 7 && s[0] == '#' &&
               std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!hex || std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3) {
        Fault(key, "expected a colour \"#rrggbb\"");
        return std::nullopt;
    }
    // "#ff8000" becomes about (1, 0.502, 0).
    return glm::vec3(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)) / 255.0f;
}

const JsonRecord::json* JsonRecord::List(const char* key, JsonNeed need) {
    const json* v = Get(key, need);
    if (v && !v->is_array()) {
        Fault(key, "expected a list");
        return nullptr;
    }
    return v;
}

std::optional<JsonRecord> JsonRecord::Child(const char* key, JsonNeed need) {
    const json* v = Get(key, need);
    if (!v) return std::nullopt;
    // Children of the top record go by their key alone and deeper ones by the dotted path: "door",
    // then "door.hinge". A value that is not an object still yields a record, with its error
    // logged and its getters returning fallbacks.
    JsonRecord r(*v, nested_ ? name_ + "." + key : std::string(key), d_);
    r.nested_ = true;
    return r;
}

// Names a list element for messages, adding its id when that is a text: element 2 of "panes" in
// the nested record "door", with id "left", gives door.panes[2] "left".
std::string JsonRecord::ElementName(const char* key, size_t i, const json& e, const char* idKey) const {
    std::string s = fmt::format("{}[{}]", key, i);
    if (nested_) s = name_ + "." + s;
    if (idKey && e.is_object()) {
        auto it = e.find(idKey);
        if (it != e.end() && it->is_string()) s += fmt::format(" \"{}\"", it->get<std::string>());
    }
    return s;
}

void JsonRecord::Finish() {
    if (!ok_) return;
    for (auto it = j_.begin(); it != j_.end(); ++it)
        if (!used_.count(it.key())) d_.Error(name_, it.key(), "unknown field");
}

std::string JsonRecord::NumberText(double v) {
    // Six significant digits are plenty for a message ("0.3", "1e+09").
    return fmt::format("{:g}", v);
}

std::optional<nlohmann::json> JsonReader::Parse(std::string_view text, JsonDiagnostics& diagnostics) {
    // The last argument turns exceptions off; bad text then comes back as a discarded value.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        diagnostics.Error("", "", "not valid JSON");
        return std::nullopt;
    }
    return root;
}
