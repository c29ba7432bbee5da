// Serialised fields. A class declares its designer-set fields once, in order:
//
//     class JellyRacer : public Behaviour {
//         ...
//         FIELDS(_racerType, _elasticMesh, _projection)
//     };
//
// That one declaration drives reading documents and records, writing stored
// records as JSON text in declared order, cloning and the developer screens.
// FIELDS_BASE(Base, ...) visits the base class's fields first.
//
// Besides plain values a field may hold
//   std::shared_ptr<T>  an asset by resource path: "data/levels/level_01", null for none
//                       (records, templates, and any type with an Assets loader);
//   rt::Ref<T>          an object or component of the same document by local id:
//                       "#racer", null for none. A reference naming an object where a
//                       component is wanted takes the object's first component of that
//                       type; one naming a component where an object is wanted takes
//                       the component's object.
#pragma once
#include "platform/math/math.h"
#include "platform/object/object.h"
#include <nlohmann/json.hpp>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <typeinfo>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rt {

using Json = nlohmann::ordered_json;

class FieldIO;

class Serializable {
public:
    virtual ~Serializable() = default;
    virtual void visitFields(FieldIO&) {}
};

// A content error: names the file and the field path.
class DocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resolves what plain JSON cannot hold: assets by path and objects of the same
// document by local id. The document loader supplies one; null means such
// references cannot be read here.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual std::shared_ptr<void> loadAsset(const std::type_info& type, const std::string& path) = 0;
    virtual std::string assetPath(const void* asset) = 0;
    virtual class Object* resolveLocal(const std::string& localId) = 0;
    virtual std::string localIdOf(const class Object* object) = 0;
    // For a local id that names the wrong kind of thing: the object beside it that
    // `accepts` takes (a game object's component, a component's game object), or null.
    virtual Object* relatedObject(Object* found, bool (*accepts)(Object*)) { return nullptr; }
    // The path to write for an asset; contexts that copy live objects may hand out
    // tokens for assets made in code.
    virtual std::string assetPathOf(const std::shared_ptr<void>& asset) { return assetPath(asset.get()); }
};

class AssetRecord;

namespace detail {
// The candidate nearest to `name` by edits (case aside), or "" when none is near
// enough to be a slip of the keyboard.
std::string nearestName(std::string_view name, const std::vector<std::string>& candidates);
// " (did you mean 'x'?)" for the nearest candidate, or "".
std::string didYouMean(std::string_view name, const std::vector<std::string>& candidates);
// "A, B, C": the names a designer may write.
std::string nameList(const std::vector<std::string_view>& names);
} // namespace detail

class FieldIO {
public:
    enum class Mode { Read, Write };

    // strict: unknown fields in the JSON are errors (documents); lenient: ignored (stored records).
    FieldIO(Mode mode, Json& object, std::string path = {}, FieldContext* context = nullptr, bool strict = false)
        : mode_(mode), object_(object), path_(std::move(path)), context_(context), strict_(strict) {}

    bool reading() const { return mode_ == Mode::Read; }
    bool writing() const { return mode_ == Mode::Write; }
    bool strict() const { return strict_; }
    Json& json() { return object_; }
    FieldContext* context() const { return context_; }
    const std::string& path() const { return path_; }
    std::string pathOf(std::string_view name) const {
        return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
    }
    [[noreturn]] void fail(std::string_view name, std::string_view what) const {
        throw DocumentError("field '" + pathOf(name) + "': " + std::string(what));
    }

    template <class T>
    void field(std::string_view name, T& value);

    // Splits the stringified FIELDS list into names.
    template <class... T>
    void fields(std::string_view names, T&... values) {
        (field(nextName(names), values), ...);
    }

    // Names visited so far (for strict unknown-field checks).
    const std::vector<std::string>& visited() const { return visited_; }
    // Throws when the JSON has a member no visited field claimed; '$'-prefixed keys are the loader's.
    void checkUnknown(const std::vector<std::string>& extraAllowed = {}) const;

private:
    static std::string_view nextName(std::string_view& names) {
        while (!names.empty() && (names.front() == ' ' || names.front() == ',' || names.front() == '\n')) names.remove_prefix(1);
        size_t end = names.find(',');
        std::string_view n = names.substr(0, end);
        names.remove_prefix(end == std::string_view::npos ? names.size() : end);
        while (!n.empty() && (n.back() == ' ' || n.back() == '\n')) n.remove_suffix(1);
        return n;
    }

    Mode mode_;
    Json& object_;
    std::string path_;
    FieldContext* context_;
    bool strict_;
    std::vector<std::string> visited_;
};

// How one C++ type maps to JSON. Specialise for new value types.
template <class T, class Enable = void>
struct FieldCodec;

template <class T>
void FieldIO::field(std::string_view name, T& value) {
    visited_.emplace_back(name);
    if (writing()) {
        Json out;
        FieldCodec<T>::write(out, value, *this, name);
        object_[std::string(name)] = std::move(out);
        return;
    }
    auto it = object_.find(std::string(name));
    if (it == object_.end()) return;  // missing fields keep their defaults
    FieldCodec<T>::read(*it, value, *this, name);
}

inline void FieldIO::checkUnknown(const std::vector<std::string>& extraAllowed) const {
    if (!object_.is_object()) return;
    for (auto& [key, v] : object_.items()) {
        if (!key.empty() && key[0] == '$') continue;
        bool known = false;
        for (auto& n : visited_) if (n == key) { known = true; break; }
        for (auto& n : extraAllowed) if (n == key) { known = true; break; }
        if (known) continue;
        std::vector<std::string> names = visited_;
        names.insert(names.end(), extraAllowed.begin(), extraAllowed.end());
        throw DocumentError("unknown field '" + pathOf(key) + "'" + detail::didYouMean(key, names));
    }
}

namespace detail {
// Registered type name, or the readable C++ name.
std::string typeName(const std::type_info& type);
// Assets by path through the context, or the shared asset cache when there is none.
std::shared_ptr<void> loadAsset(FieldContext* context, const std::type_info& type, const std::string& path);
std::string assetPathOf(FieldContext* context, const std::shared_ptr<void>& asset);
std::string recordPath(const AssetRecord& record);
inline const char* jsonTypeName(const Json& j) { return j.type_name(); }
inline float readNumber(const Json& j, FieldIO& io, std::string_view name) {
    if (!j.is_number()) io.fail(name, std::string("expected a number, found ") + jsonTypeName(j));
    return j.get<float>();
}
template <class V, int N>
void readFloats(const Json& j, V& v, FieldIO& io, std::string_view name, const char* const* keys) {
    if (j.is_array()) {
        if (j.size() != size_t(N)) io.fail(name, "expected " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) v[i] = readNumber(j[i], io, name);
    } else if (j.is_object()) {
        for (int i = 0; i < N; ++i) {
            auto it = j.find(keys[i]);
            if (it != j.end()) v[i] = readNumber(*it, io, name);
        }
    } else {
        io.fail(name, std::string("expected an array or object, found ") + jsonTypeName(j));
    }
}
} // namespace detail

template <>
struct FieldCodec<bool> {
    static void read(const Json& j, bool& v, FieldIO& io, std::string_view n) {
        if (!j.is_boolean()) io.fail(n, std::string("expected a bool, found ") + j.type_name());
        v = j.get<bool>();
    }
    static void write(Json& j, const bool& v, FieldIO&, std::string_view) { j = v; }
};

namespace detail {
// A JSON number as an integer of type T. A value the type cannot hold is a
// damaged field, not a wrapped one (4294967301 is not level 5); 3.0 is
// accepted, 3.5, 1e300 and NaN are not.
template <class T>
T readInteger(const Json& j, FieldIO& io, std::string_view n) {
    using L = std::numeric_limits<T>;
    auto outOfRange = [&](const std::string& text) {
        io.fail(n, text + " is out of range (" + std::to_string(L::min()) + " to " + std::to_string(L::max()) + ")");
    };
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(L::max())) outOfRange(std::to_string(u));
        return static_cast<T>(u);
    }
    if (j.is_number_integer()) {
        auto i = j.get<std::int64_t>();
        if (i < 0 ? (!L::is_signed || i < static_cast<std::int64_t>(L::min()))
                  : static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(L::max()))
            outOfRange(std::to_string(i));
        return static_cast<T>(i);
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) io.fail(n, "expected an integer, found " + j.dump());
        // Bounds as powers of two are exact in a double, unlike the types' maxima.
        const double limit = std::ldexp(1.0, L::digits);
        if (d >= limit || d < (L::is_signed ? -limit : 0.0)) outOfRange(j.dump());
        return static_cast<T>(d);
    }
    io.fail(n, std::string("expected an integer, found ") + j.type_name());
    return T{};
}
} // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const Json& j, T& v, FieldIO& io, std::string_view n) { v = detail::readInteger<T>(j, io, n); }
    static void write(Json& j, const T& v, FieldIO&, std::string_view) { j = v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const Json& j, T& v, FieldIO& io, std::string_view n) { v = detail::readNumber(j, io, n); }
    static void write(Json& j, const T& v, FieldIO&, std::string_view) { j = v; }
};

template <>
struct FieldCodec<std::string> {
    static void read(const Json& j, std::string& v, FieldIO& io, std::string_view n) {
        if (!j.is_string()) io.fail(n, std::string("expected a string, found ") + j.type_name());
        v = j.get<std::string>();
    }
    static void write(Json& j, const std::string& v, FieldIO&, std::string_view) { j = v; }
};

// Enums are stored as their integer value; designers may also write the name
// when the enum declares its names with RT_ENUM_NAMES.
template <class E>
struct EnumNames {
    static constexpr bool declared = false;
    static const std::vector<std::string_view>& names() { static std::vector<std::string_view> n; return n; }
};
#define RT_ENUM_NAMES(E, ...)                                                          \
    template <>                                                                        \
    struct rt::EnumNames<E> {                                                          \
        static constexpr bool declared = true;                                         \
        static const std::vector<std::string_view>& names() {                          \
            static std::vector<std::string_view> n{__VA_ARGS__};                       \
            return n;                                                                  \
        }                                                                              \
    };

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const Json& j, E& v, FieldIO& io, std::string_view n) {
        if (j.is_number_integer()) {
            v = static_cast<E>(detail::readInteger<std::underlying_type_t<E>>(j, io, n));
            return;
        }
        if (j.is_string() && EnumNames<E>::declared) {
            auto& names = EnumNames<E>::names();
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) { v = static_cast<E>(i); return; }
            io.fail(n, "unknown enum value '" + j.get<std::string>() + "'" +
                           detail::didYouMean(j.get<std::string>(), std::vector<std::string>(names.begin(), names.end())) +
                           " (valid: " + detail::nameList(names) + ")");
        }
        io.fail(n, std::string("expected an enum value, found ") + j.type_name());
    }
    static void write(Json& j, const E& v, FieldIO&, std::string_view) { j = static_cast<int>(v); }
};

// An enum field that may be left unset: documents write one of the enum's
// declared names (or its value), leave the field out or write null for none.
template <class E>
struct OptionalEnum {
    int value = -1;
    bool has() const { return value >= 0; }
    E get() const { return static_cast<E>(value); }
    OptionalEnum& operator=(E e) { value = static_cast<int>(e); return *this; }
    OptionalEnum& operator=(int v) { value = v; return *this; }
};

template <class E>
struct FieldCodec<OptionalEnum<E>> {
    static_assert(EnumNames<E>::declared, "an optional enum field needs the enum's names (RT_ENUM_NAMES)");
    static void read(const Json& j, OptionalEnum<E>& v, FieldIO& io, std::string_view n) {
        const auto& names = EnumNames<E>::names();
        auto bad = [&](const std::string& what) {
            io.fail(n, what + " (valid: " + detail::nameList(names) + ", or null for none)");
        };
        if (j.is_null()) { v.value = -1; return; }
        if (j.is_number_integer()) {
            const auto value = j.get<std::int64_t>();
            if (value == -1) { v.value = -1; return; }
            if (value < 0 || value >= std::int64_t(names.size())) bad("unknown value " + std::to_string(value));
            v.value = int(value);
            return;
        }
        if (!j.is_string()) bad(std::string("expected a name, found ") + j.type_name());
        const std::string& text = j.get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) { v.value = int(i); return; }
        bad("unknown name '" + text + "'" + detail::didYouMean(text, std::vector<std::string>(names.begin(), names.end())));
    }
    static void write(Json& j, const OptionalEnum<E>& v, FieldIO&, std::string_view) {
        if (v.has() && size_t(v.value) < EnumNames<E>::names().size()) j = std::string(EnumNames<E>::names()[size_t(v.value)]);
        else j = nullptr;
    }
};

#define RT_FLOAT_CODEC(T, N, ...)                                                        \
    template <>                                                                          \
    struct FieldCodec<T> {                                                               \
        static void read(const Json& j, T& v, FieldIO& io, std::string_view n) {         \
            static const char* const keys[] = {__VA_ARGS__};                             \
            detail::readFloats<T, N>(j, v, io, n, keys);                                 \
        }                                                                                \
        static void write(Json& j, const T& v, FieldIO&, std::string_view) {             \
            static const char* const keys[] = {__VA_ARGS__};                             \
            j = Json::object();                                                          \
            for (int i = 0; i < N; ++i) j[keys[i]] = v[i];                               \
        }                                                                                \
    };
RT_FLOAT_CODEC(Vector2, 2, "x", "y")
RT_FLOAT_CODEC(Vector3, 3, "x", "y", "z")
RT_FLOAT_CODEC(Vector4, 4, "x", "y", "z", "w")
RT_FLOAT_CODEC(Color, 4, "r", "g", "b", "a")
#undef RT_FLOAT_CODEC

template <>
struct FieldCodec<Quaternion> {
    // Documents may give Euler degrees {"euler":[x,y,z]} or the four components.
    static void read(const Json& j, Quaternion& q, FieldIO& io, std::string_view n) {
        if (j.is_object() && j.contains("euler")) {
            Vector3 e;
            FieldCodec<Vector3>::read(j["euler"], e, io, n);
            q = Quaternion::euler(e);
            return;
        }
        Vector4 v{q.x, q.y, q.z, q.w};
        static const char* const keys[] = {"x", "y", "z", "w"};
        detail::readFloats<Vector4, 4>(j, v, io, n, keys);
        q = Quaternion{v.x, v.y, v.z, v.w};
    }
    static void write(Json& j, const Quaternion& q, FieldIO&, std::string_view) {
        j = Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
    }
};

// Curves: an array of keys, each [time, value], [time, value, inTangent, outTangent]
// or {"time", "value", "inTangent", "outTangent"}; written as four-number arrays.
template <>
struct FieldCodec<AnimationCurve> {
    static void read(const Json& j, AnimationCurve& v, FieldIO& io, std::string_view n) {
        if (!j.is_array()) io.fail(n, std::string("expected an array of curve keys, found ") + j.type_name());
        std::vector<Keyframe> keys;
        for (size_t i = 0; i < j.size(); ++i) {
            std::string item = std::string(n) + "[" + std::to_string(i) + "]";
            const Json& k = j[i];
            Keyframe key;
            if (k.is_array()) {
                if (k.size() != 2 && k.size() != 4) io.fail(item, "expected [time, value] or [time, value, in, out]");
                key.time = detail::readNumber(k[0], io, item);
                key.value = detail::readNumber(k[1], io, item);
                if (k.size() == 4) {
                    key.inTangent = detail::readNumber(k[2], io, item);
                    key.outTangent = detail::readNumber(k[3], io, item);
                }
            } else if (k.is_object()) {
                static const char* const names[] = {"time", "value", "inTangent", "outTangent"};
                float* slots[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
                for (int f = 0; f < 4; ++f)
                    if (auto it = k.find(names[f]); it != k.end()) *slots[f] = detail::readNumber(*it, io, item);
            } else {
                io.fail(item, std::string("expected a curve key, found ") + k.type_name());
            }
            keys.push_back(key);
        }
        try {
            v = AnimationCurve(std::move(keys));
        } catch (const std::invalid_argument& e) {
            io.fail(n, e.what());
        }
    }
    static void write(Json& j, const AnimationCurve& v, FieldIO&, std::string_view) {
        j = Json::array();
        for (const Keyframe& k : v.keys()) j.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, FieldIO& io, std::string_view n) {
        if (!j.is_array()) io.fail(n, std::string("expected an array, found ") + j.type_name());
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            std::string item = std::string(n) + "[" + std::to_string(i) + "]";
            FieldCodec<T>::read(j[i], out[i], io, item);
        }
        v = std::move(out);
    }
    static void write(Json& j, const std::vector<T>& v, FieldIO& io, std::string_view n) {
        j = Json::array();
        for (size_t i = 0; i < v.size(); ++i) {
            Json e;
            FieldCodec<T>::write(e, v[i], io, n);
            j.push_back(std::move(e));
        }
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void read(const Json& j, std::array<T, N>& v, FieldIO& io, std::string_view n) {
        if (!j.is_array() || j.size() != N) io.fail(n, "expected an array of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i) FieldCodec<T>::read(j[i], v[i], io, std::string(n) + "[" + std::to_string(i) + "]");
    }
    static void write(Json& j, const std::array<T, N>& v, FieldIO& io, std::string_view n) {
        j = Json::array();
        for (auto& e : v) {
            Json x;
            FieldCodec<T>::write(x, e, io, n);
            j.push_back(std::move(x));
        }
    }
};

// Nested plain structs that declare FIELDS themselves.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_base_of_v<Serializable, T> && std::is_default_constructible_v<T> &&
                                      std::is_copy_assignable_v<T>>> {
    static void read(const Json& j, T& v, FieldIO& io, std::string_view n) {
        if (!j.is_object()) io.fail(n, std::string("expected an object, found ") + j.type_name());
        Json copy = j;
        FieldIO inner(FieldIO::Mode::Read, copy, io.pathOf(n), io.context(), io.strict());
        v.visitFields(inner);
        if (io.strict()) inner.checkUnknown();
    }
    static void write(Json& j, const T& v, FieldIO& io, std::string_view n) {
        j = Json::object();
        FieldIO inner(FieldIO::Mode::Write, j, io.pathOf(n), io.context(), io.strict());
        const_cast<T&>(v).visitFields(inner);
    }
};

// Assets by path. Records go through the record cache and are checked against T.
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static constexpr bool isRecord = std::is_base_of_v<AssetRecord, T>;
    using Record = std::conditional_t<true, AssetRecord, T>;  // dependent: complete wherever T is a record
    static void read(const Json& j, std::shared_ptr<T>& v, FieldIO& io, std::string_view n) {
        if (j.is_null()) { v.reset(); return; }
        if (!j.is_string()) io.fail(n, std::string("expected an asset path or null, found ") + j.type_name());
        const std::string& path = j.get_ref<const std::string&>();
        if constexpr (isRecord) {
            std::shared_ptr<void> any;
            try {
                any = detail::loadAsset(io.context(), typeid(Record), path);
            } catch (const DocumentError& e) {
                io.fail(n, e.what());
            }
            auto record = std::static_pointer_cast<Record>(any);
            auto typed = std::dynamic_pointer_cast<T>(record);
            if (!typed)
                io.fail(n, "'" + path + "' is a " + detail::typeName(typeid(*record)) + ", not a " + detail::typeName(typeid(T)));
            v = std::move(typed);
        } else {
            try {
                v = std::static_pointer_cast<T>(detail::loadAsset(io.context(), typeid(T), path));
            } catch (const DocumentError& e) {
                io.fail(n, e.what());
            }
        }
    }
    static void write(Json& j, const std::shared_ptr<T>& v, FieldIO& io, std::string_view) {
        if (!v) { j = nullptr; return; }
        std::shared_ptr<void> erased;
        if constexpr (isRecord) erased = std::static_pointer_cast<Record>(v);
        else erased = v;
        std::string path = detail::assetPathOf(io.context(), erased);
        if constexpr (isRecord)
            if (path.empty()) path = detail::recordPath(*v);
        j = path.empty() ? Json(nullptr) : Json(path);
    }
};

// Objects and components of the same document by local id ("#id").
template <class T>
struct FieldCodec<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, FieldIO& io, std::string_view n) {
        if (j.is_null()) { v.reset(); return; }
        if (!j.is_string() || j.get_ref<const std::string&>().size() < 2 || j.get_ref<const std::string&>()[0] != '#')
            io.fail(n, std::string("expected a local reference \"#id\" or null, found ") +
                           (j.is_string() ? "\"" + j.get<std::string>() + "\"" : std::string(j.type_name())));
        std::string id = j.get<std::string>().substr(1);
        Object* found = io.context() ? io.context()->resolveLocal(id) : nullptr;
        if (!found) io.fail(n, "dangling reference: no object or component with local id '" + id + "'");
        T* typed = dynamic_cast<T*>(found);
        if (!typed) typed = dynamic_cast<T*>(io.context()->relatedObject(found, [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }));
        if (!typed)
            io.fail(n, "local id '" + id + "' is a " + detail::typeName(typeid(*found)) + ", not a " + detail::typeName(typeid(T)));
        v = Ref<T>(typed);
    }
    static void write(Json& j, const Ref<T>& v, FieldIO& io, std::string_view) {
        T* p = v.get();
        std::string id = p && io.context() ? io.context()->localIdOf(p) : std::string();
        j = id.empty() ? Json(nullptr) : Json("#" + id);
    }
};

// JSON text of a record's fields: compact, in declared order.
std::string toJson(const Serializable& value);
Json toJsonValue(const Serializable& value);
// Overwrites the fields the text names; missing ones keep their values, unknown names are ignored.
// Throws DocumentError when the text does not parse or a value has the wrong type.
void fromJsonOverwrite(const std::string& text, Serializable& value);

} // namespace rt

#define FIELDS(...)                                                   \
public:                                                               \
    void visitFields(::rt::FieldIO& io_) override { io_.fields(#__VA_ARGS__, __VA_ARGS__); }

#define FIELDS_BASE(Base, ...)                                        \
public:                                                               \
    void visitFields(::rt::FieldIO& io_) override {                   \
        Base::visitFields(io_);                                       \
        io_.fields(#__VA_ARGS__, __VA_ARGS__);                        \
    }

// The same for members whose C++ name is not the document's: the document's
// names come first, as one string in the members' order.
#define FIELDS_AS(names, ...)                                         \
public:                                                               \
    void visitFields(::rt::FieldIO& io_) override { io_.fields(names, __VA_ARGS__); }

#define FIELDS_BASE_AS(Base, names, ...)                              \
public:                                                               \
    void visitFields(::rt::FieldIO& io_) override {                   \
        Base::visitFields(io_);                                       \
        io_.fields(names, __VA_ARGS__);                               \
    }
