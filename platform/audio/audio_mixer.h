// The mixer: a tree of groups found by path ("Master", "Master/Music",
// "Master/SFX") whose faders scale every source routed to them, and exposed
// parameters in decibels ("MasterVolume") that drive those faders.
//
// Designer data is a JSON file under assets/ (see assets/audio/main_mixer.json):
//   { "name": "Main",
//     "groups": [ { "name": "Master", "volume": 0, "children": [ { "name": "Music" }, ... ] } ],
//     "parameters": [ { "name": "MasterVolume", "group": "Master", "min": -80, "max": 0 } ] }
// A fader at or below -80 dB is silent. A parameter starts at its group's volume.
#pragma once
#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent, float volumeDb);

    const std::string& name() const { return name_; }
    // Names from the root joined by '/'.
    const std::string& path() const { return path_; }
    const std::shared_ptr<AudioMixerGroup>& parent() const { return parent_; }
    // "audio/main_mixer#Master/SFX" for groups of a loaded mixer, as documents name them.
    std::string reference() const { return mixerPath_.empty() ? path_ : mixerPath_ + "#" + path_; }

    float volumeDb() const { return volumeDb_; }
    void setVolumeDb(float db);
    // Linear gain of this fader times those of every group above it.
    float gain() const;

private:
    friend class AudioMixer;
    std::string name_;
    std::string path_;
    std::string mixerPath_;
    std::shared_ptr<AudioMixerGroup> parent_;  // keeps the path alive for routed sources
    float volumeDb_;
};

class AudioMixer {
public:
    struct Parameter {
        std::string name;
        std::shared_ptr<AudioMixerGroup> group;
        float defaultDb;
        float minDb;
        float maxDb;
    };

    // assets/<resourcePath>.json, loaded once per run and shared; throws
    // std::runtime_error naming the file and the field.
    static std::shared_ptr<AudioMixer> load(const std::string& resourcePath);
    // A group by reference "mixer/path#Group/Path"; throws when either is missing.
    static std::shared_ptr<AudioMixerGroup> loadGroup(const std::string& reference);
    static std::shared_ptr<AudioMixer> fromJson(const nlohmann::json& doc, const std::string& source);
    // Parses and reads a mixer file's text; throws std::runtime_error naming `source`.
    static std::shared_ptr<AudioMixer> fromText(const std::string& text, const std::string& source);
    // Master with Music and SFX, exposing MasterVolume, MusicVolume and SFXVolume (-80..0 dB).
    static std::shared_ptr<AudioMixer> createDefault();

    const std::string& name() const { return name_; }
    const std::string& resourcePath() const { return resourcePath_; }
    // Groups whose path contains subPath at segment boundaries, in tree order:
    // "Master" gives Master and everything under it; "" gives every group.
    std::vector<std::shared_ptr<AudioMixerGroup>> findMatchingGroups(std::string_view subPath) const;
    const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

    // Exposed parameters, in decibels, clamped to the parameter's range.
    // An unknown name is a programmer or content error and throws.
    void setFloat(std::string_view name, float db);
    float getFloat(std::string_view name) const;
    // Back to the designer's value.
    void clearFloat(std::string_view name);
    bool hasParameter(std::string_view name) const;
    std::vector<std::string> exposedParameters() const;

    static float dbToGain(float db);

private:
    const Parameter& parameter(std::string_view name) const;

    std::string name_;
    std::string resourcePath_;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;  // tree pre-order
    std::vector<Parameter> parameters_;
};

} // namespace rt
