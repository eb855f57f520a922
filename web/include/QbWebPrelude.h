#pragma once
// Force-included into every C++ file of the phone build. emscripten's libc++ pulls in fewer
// standard headers transitively than the desktop's libstdc++, and the tree is written and
// checked against the latter; these are the ones it leans on.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

// emscripten's libc++ has std::from_chars for integers only; the floating-point forms on the
// C library's strtof/strtod (the module runs in the "C" locale, so the decimal point is '.').
#include <cerrno>
#include <charconv>
#include <string>

namespace qb_web {
template <typename T, typename Parse>
std::from_chars_result FromChars(const char* first, const char* last, T& value, Parse parse) {
    std::string text(first, last);
    if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])))
        return {first, std::errc::invalid_argument};
    errno = 0;
    char* end = nullptr;
    T v = parse(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
}
}   // namespace qb_web

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return qb_web::FromChars(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return qb_web::FromChars(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}
}   // namespace std
