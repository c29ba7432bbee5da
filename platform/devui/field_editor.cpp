/*
 * Builds ImGui widgets for an object by writing its fields to JSON, letting the JSON type of each
 * value pick the widget, and reading a changed value back. The object's visitFields is the one
 * route in both directions. The edit helpers alter only the JSON they are given and report whether
 * it changed; editFields alone touches the object.
 */
#include "platform/devui/field_editor.h"

#include "platform/math/animation_curve.h"
#include <imgui.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rt {

namespace {

// One percent of the magnitude per pixel dragged, with a floor so that a zero can still be moved:
// 250 gives 2.5, 0 gives 0.001.
float dragSpeed(float v) { return std::max(std::fabs(v) * 0.01f, 0.001f); }

bool allNumbers(const Json& j) {
    return std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
}

// Keys as [time, value, inTangent, outTangent] rows.
bool isCurve(const Json& j) {
    // Empty arrays are turned down here, which is what lets editCurve take the first and last key
    // unchecked.
    return j.is_array() && !j.empty() &&
           std::all_of(j.begin(), j.end(), [](const Json& k) { return k.is_array() && k.size() == 4 && allNumbers(k); });
}

// Needs 2 to 4 numbers, as editValue checks. Both loops walk j in the same order, so each slider
// goes back to the member it came from.
bool editVector(const char* label, Json& j) {
    float v[4] = {};
    const int n = int(j.size());
    int i = 0;
    for (auto& e : j) v[i++] = e.get<float>();
    // One speed serves the whole row, set by the largest magnitude: (0.5, -20, 3) drags at 0.2.
    const float speed = dragSpeed(*std::max_element(v, v + n, [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
    bool changed = n == 2 ? ImGui::DragFloat2(label, v, speed) : n == 3 ? ImGui::DragFloat3(label, v, speed)
                                                                        : ImGui::DragFloat4(label, v, speed);
    if (!changed) return false;
    i = 0;
    for (auto& e : j) e = v[i++];
    return true;
}

bool editCurve(const char* label, Json& j) {
    std::vector<Keyframe> keys;
    for (auto& k : j) keys.emplace_back(k[0].get<float>(), k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
    AnimationCurve curve(keys);
    // A single key would give an empty time range; the minimum width keeps t1 above t0.
    const float t0 = keys.front().time, t1 = std::max(keys.back().time, t0 + 1e-3f);
    float samples[64];
    for (int i = 0; i < 64; ++i) samples[i] = curve.evaluate(t0 + (t1 - t0) * float(i) / 63.0f);
    ImGui::PlotLines(label, samples, 64, 0, nullptr, FLT_MAX, FLT_MAX, ImVec2(0, 48));
    bool changed = false;
    ImGui::Indent();
    for (size_t i = 0; i < j.size(); ++i) {
        ImGui::PushID(int(i));
        float row[4];
        for (int c = 0; c < 4; ++c) row[c] = j[i][size_t(c)].get<float>();
        if (ImGui::DragFloat4("t v in out", row, dragSpeed(row[1]))) {
            for (int c = 0; c < 4; ++c) j[i][size_t(c)] = row[c];
            changed = true;
        }
        ImGui::PopID();
    }
    ImGui::Unindent();
    return changed;
}

bool editValue(const std::string& name, Json& v) {
    const char* label = name.c_str();
    if (v.is_boolean()) {
        bool b = v.get<bool>();
        if (!ImGui::Checkbox(label, &b)) return false;
        v = b;
        return true;
    }
    // Must come before is_number, which is true for integers as well.
    if (v.is_number_integer()) {
        int i = v.get<int>();
        if (!ImGui::DragInt(label, &i)) return false;
        v = i;
        return true;
    }
    if (v.is_number()) {
        float f = v.get<float>();
        if (!ImGui::DragFloat(label, &f, dragSpeed(f), 0, 0, "%.4g")) return false;
        v = f;
        return true;
    }
    if ((v.is_object() || v.is_array()) && v.size() >= 2 && v.size() <= 4 && allNumbers(v)) return editVector(label, v);
    if (isCurve(v)) return editCurve(label, v);
    return false;
}

} // namespace

bool editFields(Serializable& object) {
    Json fields = Json::object();
    FieldIO out(FieldIO::Mode::Write, fields);
    object.visitFields(out);
    bool changed = false;
    for (auto& [name, value] : fields.items()) {
        ImGui::PushID(name.c_str());
        if (editValue(name, value)) {
            Json one = Json::object();
            one[name] = value;
            try {
                FieldIO in(FieldIO::Mode::Read, one);
                object.visitFields(in);
                changed = true;
            } catch (const std::exception& e) {
                ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", e.what());
            }
        }
        // Outside the try block, so the ID stack stays balanced after a refused value too.
        ImGui::PopID();
    }
    return changed;
}

} // namespace rt
