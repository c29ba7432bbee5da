/*
 * Builds volume groups from JSON and turns their decibel settings into gains for voices. A
 * document passes through a nesting check, parsing and field-by-field validation before it becomes
 * a mixer, and load() keeps the result so that later requests share the same objects. Exposed
 * parameters are named, range-limited handles on one group's volume. Changing a volume, through a
 * parameter or on the group, makes the current audio device refresh its voices.
 */
#include "platform/audio/audio_mixer.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/runtime/runtime.h"
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace rt {
namespace {

// At or below this level a group is fully silent, and it is also the default lower limit of a
// parameter.
constexpr float kSilentDb = -80.0f;

void refreshDevice() {
    if (AudioDevice* device = AudioDevice::current()) device->refreshVoices();
}

// One mixer per asset for the whole run: the manager's mixer and the groups that
// sources name must be the same objects, even while no one holds the mixer. The
// volumes a run sets stay with it.
struct LoadedMixers final : FrameSystem {
    std::map<std::string, std::shared_ptr<AudioMixer>> byFile;
};

} // namespace

// 0 dB gives 1, -20 dB gives 0.1 and 20 dB gives 10. Without the cut-off, -80 dB would still let
// through a gain of 0.0001.
float AudioMixer::dbToGain(float db) {
    if (db <= kSilentDb) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

AudioMixerGroup::AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent, float volumeDb)
    : name_(std::move(name)), parent_(std::move(parent)), volumeDb_(volumeDb) {
    // Built once from the parent's finished path, so parents must be created before their
    // children.
    path_ = parent_ ? parent_->path() + "/" + name_ : name_;
}

void AudioMixerGroup::setVolumeDb(float db) {
    volumeDb_ = db;
    refreshDevice();
}

// Multiplies the gains up to the root: -20 dB under a parent at -20 dB gives 0.1 * 0.1 = 0.01. One
// silent ancestor silences the whole branch.
float AudioMixerGroup::gain() const {
    float g = AudioMixer::dbToGain(volumeDb_);
    return parent_ ? g * parent_->gain() : g;
}

std::shared_ptr<AudioMixer> AudioMixer::load(const std::string& resourcePath) {
    auto& cache = Runtime::current().system<LoadedMixers>().byFile;
    // The resolved file is the key, so a mixer is found by what it was read from.
    std::string file = Assets::resolve(resourcePath + ".json");
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string text = Assets::readText(file);
    auto mixer = fromText(text, file);
    mixer->resourcePath_ = resourcePath;
    // Set here and not in fromJson, which knows no resource path.
    for (auto& g : mixer->groups_) g->mixerPath_ = resourcePath;
    // Stored only after everything succeeded; a document that fails to load is read again next
    // time.
    cache[file] = mixer;
    return mixer;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::loadGroup(const std::string& reference) {
    size_t hash = reference.find('#');
    // Both sides of '#' must be non-empty. "audio/main_mixer#Master/SFX" loads "audio/main_mixer"
    // and then looks for the group "Master/SFX".
    if (hash == std::string::npos || hash == 0 || hash + 1 == reference.size())
        throw std::runtime_error("audio mixer group '" + reference + "': expected 'mixer/path#Group/Path'");
    auto mixer = load(reference.substr(0, hash));
    std::string path = reference.substr(hash + 1);
    for (auto& g : mixer->groups_)
        if (g->path() == path) return g;
    throw std::runtime_error("audio mixer group '" + reference + "': mixer '" + mixer->name() + "' has no group '" + path + "'");
}

std::shared_ptr<AudioMixer> AudioMixer::fromText(const std::string& text, const std::string& source) {
    // Groups nest recursively.
    if (std::string deep = Assets::nestingError(text); !deep.empty())
        throw std::runtime_error("audio mixer '" + source + "': " + deep);
    try {
        return fromJson(nlohmann::json::parse(text), source);
    } catch (const nlohmann::json::exception& e) {
        // Does not parse, or a value of the wrong type ("name": 3).
        throw std::runtime_error("audio mixer '" + source + "': " + e.what());
    }
}

std::shared_ptr<AudioMixer> AudioMixer::fromJson(const nlohmann::json& doc, const std::string& source) {
    // Always throws, so the code after each check may rely on the condition it tested.
    auto fail = [&](const std::string& where, const std::string& what) -> void {
        throw std::runtime_error("audio mixer '" + source + "': field '" + where + "': " + what);
    };
    // A missing key gives the fallback, while a present value of another type is an error.
    auto number = [&](const nlohmann::json& obj, const char* key, float fallback, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        if (!it->is_number()) fail(where + "." + key, "must be a number");
        return it->get<float>();
    };
    if (!doc.is_object()) fail("", "the document must be an object");
    auto mixer = std::make_shared<AudioMixer>();
    mixer->name_ = doc.value("name", std::string("Mixer"));
    if (!doc.contains("groups") || !doc["groups"].is_array() || doc["groups"].empty())
        fail("groups", "must be a non-empty array");

    // A lambda cannot name itself, so it receives itself as self. Groups are added depth first,
    // each parent ahead of its children, and where grows into positions such as
    // "groups[0].children[1]" for messages.
    auto addGroups = [&](auto&& self, const nlohmann::json& list, const std::shared_ptr<AudioMixerGroup>& parent,
                         const std::string& where) -> void {
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& g = list[i];
            std::string at = where + "[" + std::to_string(i) + "]";
            if (!g.is_object()) fail(at, "a group must be an object");
            if (!g.contains("name") || !g["name"].is_string() || g["name"].get<std::string>().empty())
                fail(at + ".name", "must be a non-empty string");
            std::string name = g["name"];
            // '/' separates path segments; a group named "A/B" could not be told from B inside A.
            if (name.find('/') != std::string::npos) fail(at + ".name", "must not contain '/'");
            // Rejecting unknown keys makes a misspelled "volume" an error instead of a silent 0
            // dB.
            for (const auto& key : g.items())
                if (key.key() != "name" && key.key() != "volume" && key.key() != "children")
                    fail(at + "." + key.key(), "unknown field");
            auto group = std::make_shared<AudioMixerGroup>(name, parent, number(g, "volume", 0.0f, at));
            // Compares full paths, so equal names are fine under different parents.
            for (const auto& existing : mixer->groups_)
                if (existing->path() == group->path()) fail(at + ".name", "duplicate group '" + group->path() + "'");
            mixer->groups_.push_back(group);
            if (g.contains("children")) {
                if (!g["children"].is_array()) fail(at + ".children", "must be an array");
                self(self, g["children"], group, at + ".children");
            }
        }
    };
    addGroups(addGroups, doc["groups"], nullptr, "groups");

    if (doc.contains("parameters")) {
        const auto& list = doc["parameters"];
        if (!list.is_array()) fail("parameters", "must be an array");
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& p = list[i];
            std::string at = "parameters[" + std::to_string(i) + "]";
            if (!p.is_object()) fail(at, "a parameter must be an object");
            if (!p.contains("name") || !p["name"].is_string()) fail(at + ".name", "must be a string");
            if (!p.contains("group") || !p["group"].is_string()) fail(at + ".group", "must be a group path");
            std::string groupPath = p["group"];
            auto it = std::find_if(mixer->groups_.begin(), mixer->groups_.end(),
                                   [&](const auto& g) { return g->path() == groupPath; });
            if (it == mixer->groups_.end()) fail(at + ".group", "no group '" + groupPath + "'");
            // The group's current volume becomes the default, and the range is -80 to 20 dB unless
            // given.
            Parameter param{p["name"], *it, (*it)->volumeDb(), number(p, "min", kSilentDb, at), number(p, "max", 20.0f, at)};
            if (param.minDb > param.maxDb) fail(at, "min is above max");
            if (mixer->hasParameter(param.name)) fail(at + ".name", "duplicate parameter '" + param.name + "'");
            // The default must lie within the range, and the group is set to match: a volume of 5
            // with a max of 0 starts at 0.
            param.defaultDb = std::clamp(param.defaultDb, param.minDb, param.maxDb);
            (*it)->setVolumeDb(param.defaultDb);
            mixer->parameters_.push_back(std::move(param));
        }
    }
    return mixer;
}

// Bypasses load(), so each call makes a separate mixer with an empty resource path, which
// documents write as null.
std::shared_ptr<AudioMixer> AudioMixer::createDefault() {
    return fromJson(nlohmann::json::parse(R"({
        "name": "Default",
        "groups": [ { "name": "Master", "children": [ { "name": "Music" }, { "name": "SFX" } ] } ],
        "parameters": [
            { "name": "MasterVolume", "group": "Master", "min": -80, "max": 0 },
            { "name": "MusicVolume", "group": "Master/Music", "min": -80, "max": 0 },
            { "name": "SFXVolume", "group": "Master/SFX", "min": -80, "max": 0 } ] })"),
                    "default mixer");
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::findMatchingGroups(std::string_view subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    // The slashes on both sides make only whole segments match: "SFX" finds "Master/SFX" and
    // "Master/SFX/Engine" but not "Master/SFX2". An empty subPath returns every group.
    std::string needle = "/" + std::string(subPath) + "/";
    for (const auto& g : groups_) {
        if (subPath.empty() || ("/" + g->path() + "/").find(needle) != std::string::npos) out.push_back(g);
    }
    return out;
}

const AudioMixer::Parameter& AudioMixer::parameter(std::string_view name) const {
    for (const auto& p : parameters_)
        if (p.name == name) return p;
    // Listing the known names in the message helps to spot a misspelled parameter.
    std::string known;
    for (const auto& p : parameters_) known += (known.empty() ? "" : ", ") + p.name;
    throw std::invalid_argument("audio mixer '" + name_ + "': no exposed parameter '" + std::string(name) +
                                "' (exposed: " + (known.empty() ? "none" : known) + ")");
}

void AudioMixer::setFloat(std::string_view name, float db) {
    const Parameter& p = parameter(name);
    // Needed before the clamp, since NaN compares false with both limits and would pass through
    // it.
    if (!std::isfinite(db)) throw std::invalid_argument("audio mixer '" + name_ + "': " + std::string(name) + " must be finite");
    p.group->setVolumeDb(std::clamp(db, p.minDb, p.maxDb));
}

// Reads the group's live volume, so it also shows changes made directly on the group.
float AudioMixer::getFloat(std::string_view name) const { return parameter(name).group->volumeDb(); }

// Goes back to the clamped default from the document, not to the value before the last setFloat().
void AudioMixer::clearFloat(std::string_view name) {
    const Parameter& p = parameter(name);
    p.group->setVolumeDb(p.defaultDb);
}

bool AudioMixer::hasParameter(std::string_view name) const {
    return std::any_of(parameters_.begin(), parameters_.end(), [&](const Parameter& p) { return p.name == name; });
}

std::vector<std::string> AudioMixer::exposedParameters() const {
    std::vector<std::string> out;
    for (const auto& p : parameters_) out.push_back(p.name);
    return out;
}

} // namespace rt
