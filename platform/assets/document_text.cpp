/*
 * Turns a JSON tree into text by recursion: documentText starts dumpTo at depth 0, and each call
 * appends to one shared string. Every value takes one of three forms: spread over lines, kept on
 * one line, or handed to the library's own dump. No newline is added at the end.
 */
#include "platform/assets/document_text.h"

#include <algorithm>

namespace rt {

namespace {

// Indented objects, but arrays of plain values on one line: short files that still diff well.
void dumpTo(std::string& out, const Json& j, int depth) {
    auto pad = [&](int d) { out += "\n" + std::string(size_t(d) * 2, ' '); };
    // An empty array counts as flat, since all_of is true with no elements, and prints as []. [1,
    // 2] stays on one line, while [[1], 2] is spread out.
    bool flat = j.is_array() && std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_primitive(); });
    if (j.is_object() && !j.empty()) {
        out += "{";
        bool first = true;
        for (auto& [k, v] : j.items()) {
            out += first ? "" : ",";
            first = false;
            pad(depth + 1);
            out += Json(k).dump() + ": ";
            dumpTo(out, v, depth + 1);
        }
        pad(depth);
        out += "}";
    } else if (j.is_array() && !j.empty() && !flat) {
        out += "[";
        for (size_t i = 0; i < j.size(); ++i) {
            out += i ? "," : "";
            pad(depth + 1);
            dumpTo(out, j[i], depth + 1);
        }
        pad(depth);
        out += "]";
    } else if (flat) {
        out += "[";
        for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
        out += "]";
    } else {
        out += j.dump();
    }
}
} // namespace

std::string documentText(const Json& j) {
    std::string s;
    dumpTo(s, j, 0);
    return s;
}

} // namespace rt
