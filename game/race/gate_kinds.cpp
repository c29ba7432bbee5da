/*
 * Validates the designers' gate table and merges it with the built-in kinds into one list of names
 * and values. knownGateKinds loads the table and runs check on it before reading a row, so a bad
 * row throws instead of reaching the list.
 */
#include "game/race/gate_kinds.h"
#include "game/race/track_types.h"
#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include <filesystem>

RT_REGISTER_RECORD(GateKinds)

void GateKinds::check() const {
    const std::string shown = rt::Assets::displayPath(rt::Assets::resolve(assetPath() + ".json"));
    for (size_t i = 0; i < _kinds.size(); ++i) {
        const GateKind& k = _kinds[i];
        const std::string at = shown + ": field '_kinds[" + std::to_string(i) + "]";
        bool wellFormed = !k._name.empty();
        for (char c : k._name) wellFormed = wellFormed && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        if (!wellFormed) throw rt::DocumentError(at + "._name': '" + k._name + "' is not an upper-case name (A to Z, 0 to 9, _)");
        if (k._value < 0) throw rt::DocumentError(at + "._value': " + std::to_string(k._value) + " is negative");
        const auto& builtIn = rt::EnumNames<ObstackleType>::names();
        // A built-in kind's value is its position in names(), and an empty name marks a value with
        // no kind. A row may repeat a built-in kind, but just with that kind's own name and value
        // together.
        for (size_t v = 0; v < builtIn.size(); ++v) {
            if (builtIn[v] == k._name && int(v) != k._value)
                throw rt::DocumentError(at + "._value': " + k._name + " is " + std::to_string(v) + ", not " + std::to_string(k._value));
            if (int(v) == k._value && !builtIn[v].empty() && builtIn[v] != k._name)
                throw rt::DocumentError(at + "._value': " + std::to_string(k._value) + " is " + std::string(builtIn[v]) + "'s");
        }
        // Comparing with the earlier rows meets each pair once; if rows 0 and 2 clash, the error
        // names row 2.
        for (size_t j = 0; j < i; ++j) {
            if (_kinds[j]._name == k._name) throw rt::DocumentError(at + "._name': " + k._name + " is named twice");
            if (_kinds[j]._value == k._value)
                throw rt::DocumentError(at + "._value': " + std::to_string(k._value) + " is " + _kinds[j]._name + "'s too");
        }
    }
}

std::vector<GateKindName> knownGateKinds() {
    std::vector<GateKindName> out;
    const auto& builtIn = rt::EnumNames<ObstackleType>::names();
    for (size_t v = 0; v < builtIn.size(); ++v)
        if (!builtIn[v].empty()) out.push_back({std::string(builtIn[v]), int(v)});
    // The runtime test comes first, so no path is resolved without a runtime.
    if (!rt::Runtime::exists() || !std::filesystem::exists(rt::Assets::resolve(std::string(kGateKindTable) + ".json"))) return out;
    auto table = rt::Assets::load<GateKinds>(kGateKindTable);
    table->check();
    for (const GateKind& k : table->_kinds) {
        // After check, a row with a known name also has the known value, so skipping it loses
        // nothing from this list.
        bool known = false;
        for (const auto& n : out) known = known || n.name == k._name;
        if (!known) out.push_back({k._name, k._value});
    }
    return out;
}
