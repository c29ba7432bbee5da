// Object documents: templates (assets/templates/**.json) and scenes
// (assets/scenes/**.json) describe trees of game objects.
//
//   {
//     "objects": [                                   a template has exactly one
//       {
//         "id": "gate",                              local id (optional, unique in the file)
//         "name": "Gate", "tag": "Untagged", "layer": 14, "active": true,
//         "transform": {"position": [0, 0, 5],       local values; every key optional
//                       "rotation": {"euler": [0, 90, 0]},   or [x, y, z, w]
//                       "scale": [1, 1, 1]},
//         "components": [
//           {"type": "Obstacle", "id": "obstacle", "enabled": true,
//            "fields": {"_parts": ["#left", "#right"], "_palette": "data/palettes/blue"}}
//         ],
//         "children": [ {...}, ... ]
//       },
//       {"template": "templates/gate", "name": "Gate 2", "transform": {...}}
//     ]
//   }
//
// An object entry with "template" builds that template's tree in place (ids inside
// it stay its own; the entry's id names the copy's root); name, tag, layer, active
// and transform given beside it override the template's, and its components and
// children are added to the copy's root. Keys starting with '$' are comments.
//
// Building runs inside Runtime::beginConstruction/endConstruction: awake and
// onEnable run once the whole tree exists with every field set. Any fault (the
// file does not parse, an unknown key, type or field, a value of the wrong type,
// a dangling "#id") throws DocumentError naming the file and the field path, e.g.
//   "assets/templates/gate.json: field 'objects[0].children[1].components[0].Obstacle._speed':
//    expected a number, found string"
// and destroys whatever was built before any callback ran.
#pragma once
#include "platform/assets/fields.h"
#include "platform/math/math.h"
#include <memory>
#include <string>
#include <vector>

namespace rt {

// The scene's classes sit above the documents that describe them.
class GameObject;
class Scene;
class Transform;

// A parsed template document; load with Assets::load<Template>("templates/gate")
// (shared) or Template::load. Fields of type std::shared_ptr<Template> name one by path.
class Template {
public:
    // Parses a document; `path` is its resource path ("templates/gate").
    Template(const Json& document, std::string path, std::string displayFile);
    static std::shared_ptr<Template> load(const std::string& path);
    static std::shared_ptr<Template> fromText(const std::string& text, const std::string& displayName = "template");

    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }
    const std::string& name() const { return name_; }
    const Json& root() const { return document_["objects"][0]; }
    const Json& document() const { return document_; }

private:
    Json document_;
    std::string path_, file_, name_;
};

// Builds a copy of the template: under `parent` with the template's local
// placement, or at the root of the active scene. Returns the copy's root.
GameObject& instantiate(const Template& source, Transform* parent = nullptr);
// The same, then places the root at a world position and rotation.
GameObject& instantiate(const Template& source, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// Copies a live object and its subtree (fields, enabled and active flags,
// placement). References inside the copied tree point into the copy; references
// to anything outside it stay as they were. Every component type must be registered.
GameObject& instantiate(GameObject& original, Transform* parent = nullptr);

namespace detail {
// The root's component of type T; GameObject is complete where T is used.
template <class T, class Root>
T* rootComponent(Root& root) {
    return root.template getComponent<T>();
}
} // namespace detail

// The copy's root component of type T (throws when the root has none).
template <class T>
T& instantiate(const Template& source, Transform* parent) {
    if (T* c = detail::rootComponent<T>(instantiate(source, parent))) return *c;
    throw DocumentError(source.file() + ": the root object has no " + detail::typeName(typeid(T)));
}

// Builds every object of a scene document into `scene` (used by the scene loader).
// Activation is not delivered: the caller decides when the new roots go live.
std::vector<GameObject*> buildSceneObjects(const Json& document, const std::string& displayFile, Scene& scene);
// Structural check without building anything: keys, component types, nested templates.
void checkDocument(const Json& document, const std::string& displayFile);

} // namespace rt
