/*
 * Works on demangled names as plain text: one helper swaps separators everywhere, the other cuts
 * leading qualifiers.
 */
#include "framework/core/type_name.h"
#include "platform/log/log.h"
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace TolvarLib {

std::string demangle(const std::type_info& type) { return rt::demangle(type); }

std::string dottedName(std::string q) {
    for (size_t i = q.find("::"); i != std::string::npos; i = q.find("::", i + 1)) q.replace(i, 2, ".");
    return q;
}

std::string simpleName(std::string_view q) {
    // The last "::" at template depth 0 starts the simple name.
    size_t start = 0;
    // Counts open brackets so separators inside them are skipped: "a::Box<b::Item>" gives
    // "Box<b::Item>", not "Item>".
    int depth = 0;
    for (size_t i = 0; i + 1 < q.size(); ++i) {
        char c = q[i];
        if (c == '<' || c == '(') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (depth == 0 && c == ':' && q[i + 1] == ':') start = i + 2;
    }
    return std::string(q.substr(start));
}

} // namespace TolvarLib
