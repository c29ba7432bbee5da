// How audio assets appear in documents: a clip by resource path
// ("sounds/click"), a mixer by resource path ("audio/main_mixer"), a mixer
// group by mixer path and group path ("audio/main_mixer#Master/SFX"); null for none.
#pragma once
#include "platform/assets/fields.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/log/log.h"

namespace rt {

namespace detail {
template <class T, class Load>
void readAudioReference(const Json& j, std::shared_ptr<T>& v, FieldIO& io, std::string_view n, Load load) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) io.fail(n, std::string("expected a resource path, found ") + j.type_name());
    try {
        v = load(j.get<std::string>());
    } catch (const std::exception& e) {
        io.fail(n, e.what());
    }
}
} // namespace detail

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static void read(const Json& j, std::shared_ptr<AudioClip>& v, FieldIO& io, std::string_view n) {
        // A clip that is not there is a content error; one that is there but
        // damaged is reported once and plays as silence, so a race goes on.
        detail::readAudioReference(j, v, io, n, [](const std::string& p) -> std::shared_ptr<AudioClip> {
            try {
                return AudioClip::load(p);
            } catch (const SoundFileError& e) {
                if (AudioClip::resolve(p).empty()) throw;
                Log::error(std::string("[AudioClip] ") + e.what() + "; it plays as silence");
                return nullptr;
            }
        });
    }
    static void write(Json& j, const std::shared_ptr<AudioClip>& v, FieldIO&, std::string_view) {
        j = v && !v->resourcePath().empty() ? Json(v->resourcePath()) : Json(nullptr);
    }
};

template <>
struct FieldCodec<std::shared_ptr<AudioMixer>> {
    static void read(const Json& j, std::shared_ptr<AudioMixer>& v, FieldIO& io, std::string_view n) {
        detail::readAudioReference(j, v, io, n, [](const std::string& p) { return AudioMixer::load(p); });
    }
    static void write(Json& j, const std::shared_ptr<AudioMixer>& v, FieldIO&, std::string_view) {
        j = v && !v->resourcePath().empty() ? Json(v->resourcePath()) : Json(nullptr);
    }
};

template <>
struct FieldCodec<std::shared_ptr<AudioMixerGroup>> {
    static void read(const Json& j, std::shared_ptr<AudioMixerGroup>& v, FieldIO& io, std::string_view n) {
        detail::readAudioReference(j, v, io, n, [](const std::string& p) { return AudioMixer::loadGroup(p); });
    }
    static void write(Json& j, const std::shared_ptr<AudioMixerGroup>& v, FieldIO&, std::string_view) {
        j = v ? Json(v->reference()) : Json(nullptr);
    }
};

} // namespace rt
