/*
 * Turns JSON object documents into live game objects, and copies live trees by first writing them
 * as the same kind of entry. Structure is checked before building, by the Template constructor or
 * by checkTop; a Builder then creates objects, records local ids and queues component fields,
 * which it reads in a second pass. To copy a live object, TreeWriter emits an entry with generated
 * ids and hands it to the same Builder. Building is bracketed by beginConstruction and
 * endConstruction on the current Runtime, and error messages gain file and field locations as they
 * travel outwards.
 */
#include "platform/assets/document.h"
#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>

namespace rt {

namespace {

// Same shape as FieldIO::fail, so every document message reads alike.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw DocumentError("field '" + path + "': " + what);
}

std::string found(const Json& j) { return std::string("found ") + j.type_name(); }

// Keys starting with '$' pass as comments; the emptiness test comes first so that key[0] is read
// from non-empty text. The reported path includes the offending key: a stray "colour" in the first
// object is named 'objects[0].colour'.
void checkKeys(const Json& o, const std::string& path, std::initializer_list<const char*> allowed) {
    for (auto& item : o.items()) {
        const std::string& key = item.key();
        if (!key.empty() && key[0] == '$') continue;
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
            fail(path + "." + key, "unknown key");
    }
}

// An absent key passes, because the keys tested through here are optional. A key that is present
// with null fails, since null does not satisfy the predicate.
void expectType(const Json& o, const char* key, const std::string& path, bool (Json::*is)() const noexcept, const char* what) {
    auto it = o.find(key);
    if (it != o.end() && !((*it).*is)()) fail(path + "." + key, std::string("expected ") + what + ", " + found(*it));
}

// Templates whose structure is being checked, to catch a template that contains itself.
std::vector<std::string>& checking() {
    // Works as a stack shared by nested Template constructors, each of which pushes its path
    // before checking. If a contains b and b contains a, the stack is [a, b] when b's entry names
    // a, so checkObject reports the cycle instead of loading without end.
    static std::vector<std::string> s;
    return s;
}

void checkObject(const Json& o, const std::string& path);

void checkObjects(const Json& list, const std::string& path) {
    if (!list.is_array()) fail(path, "expected an array of objects, " + found(list));
    for (size_t i = 0; i < list.size(); ++i) checkObject(list[i], path + "[" + std::to_string(i) + "]");
}

// Checks one entry and, recursively, its children, without creating objects. The Builder leans on
// this: it reads "type" and calls makeComponent without testing either again. Values inside
// "fields" are not examined here; they are checked when readFields reads them.
void checkObject(const Json& o, const std::string& path) {
    if (!o.is_object()) fail(path, "expected an object, " + found(o));
    checkKeys(o, path, {"id", "name", "tag", "layer", "active", "transform", "components", "children", "template"});
    expectType(o, "id", path, &Json::is_string, "a string");
    expectType(o, "name", path, &Json::is_string, "a string");
    expectType(o, "tag", path, &Json::is_string, "a string");
    expectType(o, "layer", path, &Json::is_number_integer, "an integer");
    expectType(o, "active", path, &Json::is_boolean, "a bool");
    expectType(o, "transform", path, &Json::is_object, "an object");
    // Must follow the expectType calls: get_ref and get throw Json's own exception on a wrong
    // type, not a DocumentError, so the message would lose its field path.
    if (auto id = o.find("id"); id != o.end() && id->get_ref<const std::string&>().empty()) fail(path + ".id", "empty local id");
    if (auto l = o.find("layer"); l != o.end() && (l->get<int>() < 0 || l->get<int>() > 31))
        fail(path + ".layer", "layer " + std::to_string(l->get<int>()) + " is outside 0..31");
    // Only the key names are checked; the shapes of the values are left to the codecs in
    // readTransform.
    if (auto t = o.find("transform"); t != o.end()) checkKeys(*t, path + ".transform", {"position", "rotation", "scale"});
    if (auto t = o.find("template"); t != o.end()) {
        if (!t->is_string()) fail(path + ".template", "expected a template path, " + found(*t));
        const std::string& name = t->get_ref<const std::string&>();
        if (std::find(checking().begin(), checking().end(), name) != checking().end())
            fail(path + ".template", "template '" + name + "' contains itself");
        // Loading the nested template runs its constructor and therefore its own check, so a fault
        // several levels down shows up before anything is built. The inner message, which already
        // names the nested file, is wrapped with this entry's path.
        try {
            Assets::load<Template>(name);
        } catch (const DocumentError& e) {
            fail(path + ".template", e.what());
        }
    }
    if (auto cs = o.find("components"); cs != o.end()) {
        if (!cs->is_array()) fail(path + ".components", "expected an array, " + found(*cs));
        for (size_t i = 0; i < cs->size(); ++i) {
            const Json& c = (*cs)[i];
            std::string cpath = path + ".components[" + std::to_string(i) + "]";
            if (!c.is_object()) fail(cpath, "expected an object, " + found(c));
            checkKeys(c, cpath, {"type", "id", "enabled", "fields"});
            auto type = c.find("type");
            if (type == c.end()) fail(cpath, "missing \"type\"");
            if (!type->is_string()) fail(cpath + ".type", "expected a type name, " + found(*type));
            const std::string& name = type->get_ref<const std::string&>();
            if (name == "Transform") fail(cpath + ".type", "the Transform is built in; set it with the object's \"transform\"");
            const TypeRegistry::Entry* e = TypeRegistry::instance().find(name);
            // Being in the registry is not enough: an entry without makeComponent cannot be
            // created as a component, and buildObject would call an empty maker.
            if (!e || !e->makeComponent) fail(cpath + ".type", "unknown component type '" + name + "'");
            expectType(c, "id", cpath, &Json::is_string, "a string");
            expectType(c, "enabled", cpath, &Json::is_boolean, "a bool");
            expectType(c, "fields", cpath, &Json::is_object, "an object");
            if (auto id = c.find("id"); id != c.end() && id->get_ref<const std::string&>().empty())
                fail(cpath + ".id", "empty local id");
        }
    }
    if (auto ch = o.find("children"); ch != o.end()) checkObjects(*ch, path + ".children");
}

void checkTop(const Json& document) {
    if (!document.is_object()) fail("document", "expected an object with \"objects\", " + found(document));
    checkKeys(document, "document", {"objects"});
    auto objects = document.find("objects");
    if (objects == document.end()) fail("objects", "missing list of objects");
    checkObjects(*objects, "objects");
}

// Builds object entries. Ids live in scopes: the document's own, and one per
// nested template copy, so a template's ids never clash with its host's.
class Builder : public FieldContext {
public:
    // Holds the objects that "#id" references may name in one document or one template copy. Two
    // copies of the same template get two scopes, so both may contain an object called "left".
    struct Scope {
        std::string prefix;  // location of the scope inside the top document, for messages
        std::map<std::string, Object*> ids;
    };

    explicit Builder(Scene& scene) : scene_(scene) {}

    // Scopes are held through unique_ptr so that their addresses survive growth of the vector.
    // Pending entries and the running buildObject calls keep references to them while nested
    // templates add more.
    Scope& newScope(std::string prefix) {
        scopes_.push_back(std::make_unique<Scope>());
        scopes_.back()->prefix = std::move(prefix);
        return *scopes_.back();
    }

    // Builds one entry depth first and returns its object. For a template entry the recursion
    // builds the template's root first, and the lines after it then apply the host entry's
    // settings on top. Component fields are only queued here; readFields must follow.
    GameObject& buildObject(const Json& o, const std::string& path, Transform* parent, Scope& scope, const std::string& defaultName) {
        GameObject* g;
        if (auto t = o.find("template"); t != o.end()) {
            auto tmpl = Assets::load<Template>(t->get<std::string>());
            // The prefix keeps the route to this template for faults found later in readFields,
            // when this recursion has already unwound. For an entry at objects[2] it reads "field
            // 'objects[2]': <template file>: ", and deeper templates append to it.
            Scope& inner = newScope(scope.prefix + "field '" + path + "': " + tmpl->file() + ": ");
            try {
                g = &buildObject(tmpl->root(), "objects[0]", parent, inner, tmpl->name());
            } catch (const DocumentError& e) {
                // Covers faults raised while the template is being built. Paths restart at
                // objects[0] inside the template, so without this wrapping the message would not
                // say which host entry led there.
                throw DocumentError("field '" + path + "': " + tmpl->file() + ": " + e.what());
            }
        } else {
            // An object with a parent goes into the parent's scene, whichever scene the Builder
            // was given; only parentless objects use scene_ and are recorded in roots_.
            Scene& target = parent ? parent->gameObject().scene() : scene_;
            g = &GameObject::create(defaultName, &target);
            if (parent) g->transform().setParent(parent, false);
            else roots_.push_back(Ref<GameObject>(g));
        }
        // For a template entry this id goes into the host's scope although the object came from
        // the template. The template root's own id, if any, is already in the inner scope, so one
        // object can have a different name in each.
        if (auto id = o.find("id"); id != o.end()) addId(scope, id->get<std::string>(), *g, path + ".id");
        if (auto v = o.find("name"); v != o.end()) g->setName(v->get<std::string>());
        if (auto v = o.find("tag"); v != o.end()) g->setTag(v->get<std::string>());
        if (auto v = o.find("layer"); v != o.end()) g->setLayer(v->get<int>());
        if (auto v = o.find("active"); v != o.end()) g->setActive(v->get<bool>());
        // Keys missing from "transform" leave the current values alone: a template placed with
        // just a "position" keeps its own rotation and scale.
        if (auto t = o.find("transform"); t != o.end()) readTransform(*t, path + ".transform", g->transform());

        if (auto cs = o.find("components"); cs != o.end())
            for (size_t i = 0; i < cs->size(); ++i) {
                const Json& c = (*cs)[i];
                const std::string& type = c["type"].get_ref<const std::string&>();
                std::string cpath = path + ".components[" + std::to_string(i) + "]";
                Component& component = g->addComponent(TypeRegistry::instance().find(type)->makeComponent());
                if (auto id = c.find("id"); id != c.end()) addId(scope, id->get<std::string>(), component, cpath + ".id");
                if (auto e = c.find("enabled"); e != c.end()) component.setEnabled(e->get<bool>());
                auto f = c.find("fields");
                // The fields are copied and queued with the scope they were written in. A
                // component without "fields" is queued with an empty object, so it is still
                // visited.
                pending_.push_back(Pending{&component, f == c.end() ? Json::object() : *f, cpath + "." + type, &scope});
            }
        // Children go into the same scope as their parent entry, so ids must be unique across the
        // whole document, not just among siblings.
        if (auto ch = o.find("children"); ch != o.end())
            for (size_t i = 0; i < ch->size(); ++i)
                buildObject((*ch)[i], path + ".children[" + std::to_string(i) + "]", &g->transform(), scope, "GameObject");
        return *g;
    }

    // Fields are read once every object exists, so references may point forward.
    void readFields() {
        // Selects the scope first, because resolveLocal looks ids up in current_. A component from
        // a template thus sees the template's ids, while one added beside "template" sees the
        // host's.
        for (auto& p : pending_) {
            current_ = p.scope;
            try {
                FieldIO io(FieldIO::Mode::Read, p.fields, p.path, this, true);
                p.component->visitFields(io);
                io.checkUnknown();
            } catch (const DocumentError& e) {
                // Adds the scope's prefix, which is empty for the top document, so faults inside a
                // template still show which entry brought it in.
                throw DocumentError(p.scope->prefix + e.what());
            }
        }
        current_ = nullptr;
    }

    // Called on failure, before any callback of the new objects has run.
    void destroyBuilt() {
        // Goes through the recorded roots in reverse order of creation, skipping references that
        // have become null.
        for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
            if (GameObject* g = it->get()) Runtime::current().destroyImmediate(*g);
        roots_.clear();
    }

    std::vector<GameObject*> roots() const {
        std::vector<GameObject*> out;
        for (auto& r : roots_)
            if (r) out.push_back(r.get());
        return out;
    }

    // Live assets and outside objects a copied tree refers to.
    std::map<std::string, std::shared_ptr<void>> liveAssets;

    std::shared_ptr<void> loadAsset(const std::type_info& type, const std::string& path) override {
        // Live assets come first: their "$live:" tokens stand for objects that have no resource
        // path, so the shared cache could not load them.
        if (auto it = liveAssets.find(path); it != liveAssets.end()) return it->second;
        return Assets::loadErased(type, path);
    }
    std::string assetPath(const void* asset) override { return Assets::pathOf(asset); }
    Object* resolveLocal(const std::string& id) override {
        if (!current_) return nullptr;
        auto it = current_->ids.find(id);
        return it == current_->ids.end() ? nullptr : it->second;
    }
    std::string localIdOf(const Object*) override { return {}; }
    // Lets a reference reach the other side of an object and its component. For a GameObject it
    // returns the first component accepted; for a component it tries only the owner, not sibling
    // components. TreeWriter needs this, since it writes a Transform inside the tree under its
    // GameObject's id.
    Object* relatedObject(Object* found, bool (*accepts)(Object*)) override {
        if (auto* g = dynamic_cast<GameObject*>(found)) {
            for (auto& c : g->components())
                if (accepts(c.get())) return c.get();
            return nullptr;
        }
        if (auto* c = dynamic_cast<Component*>(found)) {
            Object* owner = &c->gameObject();
            return accepts(owner) ? owner : nullptr;
        }
        return nullptr;
    }

private:
    struct Pending {
        Component* component;
        Json fields;
        std::string path;
        Scope* scope;
    };

    // emplace leaves an existing entry untouched and reports failure, so a repeated id is an error
    // rather than a silent replacement. Objects and components share one set of ids: an object and
    // a component cannot both be "gate".
    void addId(Scope& scope, const std::string& id, Object& o, const std::string& path) {
        if (!scope.ids.emplace(id, &o).second) fail(path, "duplicate local id '" + id + "'");
    }

    static void readTransform(const Json& t, const std::string& path, Transform& tr) {
        // FieldIO works on a modifiable document, which the const entry is not, so it gets a copy.
        // The values themselves are taken from t.
        Json copy = t;
        FieldIO io(FieldIO::Mode::Read, copy, path);
        if (auto p = t.find("position"); p != t.end()) {
            Vector3 v;
            FieldCodec<Vector3>::read(*p, v, io, "position");
            tr.setLocalPosition(v);
        }
        if (auto r = t.find("rotation"); r != t.end()) {
            Quaternion q;
            FieldCodec<Quaternion>::read(*r, q, io, "rotation");
            tr.setLocalRotation(q);
        }
        if (auto s = t.find("scale"); s != t.end()) {
            Vector3 v = Vector3::one();
            FieldCodec<Vector3>::read(*s, v, io, "scale");
            tr.setLocalScale(v);
        }
    }

    Scene& scene_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<Pending> pending_;
    std::vector<Ref<GameObject>> roots_;
    Scope* current_ = nullptr;
};

// Gives "gate" for "templates/gate", and the whole text when there is no slash.
std::string stemOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Placement {
    Vector3 position;
    Quaternion rotation;
};

// Builds one tree inside a construction, so activation waits for the whole tree;
// on failure the tree is destroyed before any callback could run.
GameObject& buildTree(const Json& rootEntry, const std::string& file, const std::string& defaultName, Transform* parent,
                      const Placement* placement, Builder& b, const std::function<void(Builder::Scope&)>& prepare = {}) {
    Runtime& rt = Runtime::current();
    // From here on, each way out must reach endConstruction once, which is why both catch blocks
    // repeat it.
    rt.beginConstruction();
    GameObject* root = nullptr;
    try {
        Builder::Scope& top = b.newScope("");
        // Runs before the fields are read, so that ids for objects outside a copied tree can
        // already be resolved.
        if (prepare) prepare(top);
        root = &b.buildObject(rootEntry, "objects[0]", parent, top, defaultName);
        b.readFields();
        // Applied after building, so it replaces the root position and rotation that the document
        // gave; scale is kept.
        if (placement) root->transform().setPositionAndRotation(placement->position, placement->rotation);
        rt.deferActivation(*root);
    } catch (const DocumentError& e) {
        // Destruction comes before endConstruction, while callbacks are still held back.
        b.destroyBuilt();
        rt.endConstruction();
        throw DocumentError(file + ": " + e.what());
    } catch (...) {
        b.destroyBuilt();
        rt.endConstruction();
        throw;
    }
    rt.endConstruction();
    return *root;
}

GameObject& instantiateTemplate(const Template& source, Transform* parent, const Placement* placement) {
    Runtime& rt = Runtime::current();
    // The scene passed here matters only without a parent, since buildObject otherwise takes the
    // parent's scene.
    Builder b(parent ? parent->gameObject().scene() : rt.activeScene());
    return buildTree(source.root(), source.file(), source.name(), parent, placement, b);
}

// Writes a live tree as a document entry, naming every object and component so
// references inside the tree can be remapped to the copy.
class TreeWriter : public FieldContext {
public:
    TreeWriter(Builder& builder) : builder_(builder) {}

    // Numbers come from the map's size, which grows with each entry, so they do not repeat. An
    // object with one component and one child gives "o0", "c1" and "o2". Transforms get no id,
    // because localIdOf names them through their GameObject. This must cover the whole tree before
    // write, or a reference to a later object would be taken for an outside one.
    void assignIds(GameObject& g) {
        ids_[&g] = "o" + std::to_string(ids_.size());
        for (auto& c : g.components())
            if (!dynamic_cast<Transform*>(c.get())) ids_[c.get()] = "c" + std::to_string(ids_.size());
        for (Transform* child : g.transform().children()) assignIds(child->gameObject());
    }

    // Produces an entry in the layout buildObject reads. With worldPlacement the root's position
    // and rotation are world values, but its scale remains local; children are written with local
    // values, as their parents are copied too.
    Json write(GameObject& g, bool worldPlacement) {
        const Transform& t = g.transform();
        Vector3 p = worldPlacement ? t.position() : t.localPosition();
        Quaternion q = worldPlacement ? t.rotation() : t.localRotation();
        Vector3 s = t.localScale();
        Json o = Json::object();
        o["id"] = ids_.at(&g);
        o["name"] = g.name();
        o["tag"] = g.tag();
        o["layer"] = g.layer();
        o["active"] = g.activeSelf();
        o["transform"] = Json{{"position", {p.x, p.y, p.z}}, {"rotation", {q.x, q.y, q.z, q.w}}, {"scale", {s.x, s.y, s.z}}};
        Json components = Json::array();
        for (auto& c : g.components()) {
            if (dynamic_cast<Transform*>(c.get())) continue;
            const Component& comp = *c;
            const TypeRegistry::Entry* e = TypeRegistry::instance().find(std::type_index(typeid(comp)));
            // The copy is rebuilt by type name through the registry, so an unregistered type stops
            // the copy here, before construction begins.
            if (!e || !e->makeComponent)
                throw DocumentError("cannot copy '" + g.name() + "': component type " + detail::typeName(typeid(comp)) +
                                    " is not registered");
            Json fields = Json::object();
            FieldIO io(FieldIO::Mode::Write, fields, {}, this);
            c->visitFields(io);
            components.push_back(Json{{"type", e->name}, {"id", ids_.at(c.get())}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
        }
        o["components"] = std::move(components);
        Json children = Json::array();
        for (Transform* child : g.transform().children()) children.push_back(write(child->gameObject(), false));
        o["children"] = std::move(children);
        return o;
    }

    // Objects outside the tree are handed to the builder's top scope under their own ids.
    void bindOutside(Builder::Scope& top) {
        // Outside objects that have gone since they were written are skipped. The '$' in their ids
        // keeps them apart from the "o" and "c" ids of the tree.
        for (auto& [id, ref] : outside_)
            if (Object* o = ref.get()) top.ids.emplace(id, o);
    }

    std::shared_ptr<void> loadAsset(const std::type_info& type, const std::string& path) override {
        return Assets::loadErased(type, path);
    }
    std::string assetPath(const void* asset) override { return Assets::pathOf(asset); }
    // An asset without a resource path gets a token such as "$live:0", and the Builder holds the
    // asset itself under that token. Finding the same asset again returns the same token, so
    // components that shared an instance still share it in the copy.
    std::string assetPathOf(const std::shared_ptr<void>& asset) override {
        std::string path = Assets::pathOf(asset.get());
        if (!path.empty()) return path;
        for (auto& [token, a] : builder_.liveAssets)
            if (a == asset) return token;
        std::string token = "$live:" + std::to_string(builder_.liveAssets.size());
        builder_.liveAssets[token] = asset;
        return token;
    }
    Object* resolveLocal(const std::string&) override { return nullptr; }
    std::string localIdOf(const Object* o) override {
        // Checked first, since a Transform inside the tree has no id of its own and uses its
        // owner's. One outside the tree falls through and is recorded as itself.
        if (auto* t = dynamic_cast<const Transform*>(o))
            if (auto it = ids_.find(&t->gameObject()); it != ids_.end()) return it->second;
        if (auto it = ids_.find(o); it != ids_.end()) return it->second;
        for (auto& [id, ref] : outside_)
            if (ref.get() == o) return id;
        // Reached when the object is neither in the tree nor seen before; the first gets
        // "$outside:0". bindOutside later maps the id back to this same object, so the copy keeps
        // referring to the original target.
        std::string id = "$outside:" + std::to_string(outside_.size());
        outside_.emplace_back(id, Ref<Object>(const_cast<Object*>(o)));
        return id;
    }

private:
    Builder& builder_;
    std::unordered_map<const Object*, std::string> ids_;
    std::vector<std::pair<std::string, Ref<Object>>> outside_;
};

// The initializer runs during static initialization, and the bool exists to give it a place to
// run. Constructing a Template may come back to this loader for nested templates, which is how a
// whole chain is checked by one load.
const bool templateLoaderRegistered = [] {
    Assets::registerLoader<Template>([](const std::string& path) {
        std::string file = Assets::resolve(path + ".json");
        std::string shown = Assets::displayPath(file);
        return std::make_shared<Template>(Assets::parseJson(Assets::readText(file), shown), path, shown);
    });
    return true;
}();

} // namespace

Template::Template(const Json& document, std::string path, std::string displayFile)
    : document_(document), path_(std::move(path)), file_(std::move(displayFile)) {
    // Pushed before checkTop so that an entry naming this very path is recognised as a cycle.
    checking().push_back(path_);
    try {
        checkTop(document_);
        if (document_["objects"].size() != 1)
            fail("objects", "a template holds exactly one root object, found " + std::to_string(document_["objects"].size()));
    } catch (const DocumentError& e) {
        checking().pop_back();
        throw DocumentError(file_ + ": " + e.what());
    }
    checking().pop_back();
    // root() indexes the first object directly, which holds because the size was just checked to
    // be one.
    const Json& r = root();
    // The name falls back in steps: the root's "name", then the path's last part, then
    // "GameObject". A template made by fromText has an empty path, so without a name it ends at
    // the last step.
    name_ = r.contains("name") ? r["name"].get<std::string>() : stemOf(path_);
    if (name_.empty()) name_ = "GameObject";
}

std::shared_ptr<Template> Template::load(const std::string& path) { return Assets::load<Template>(path); }

std::shared_ptr<Template> Template::fromText(const std::string& text, const std::string& displayName) {
    return std::make_shared<Template>(Assets::parseJson(text, displayName), std::string(), displayName);
}

GameObject& instantiate(const Template& source, Transform* parent) { return instantiateTemplate(source, parent, nullptr); }

GameObject& instantiate(const Template& source, Vector3 position, Quaternion rotation, Transform* parent) {
    Placement p{position, rotation};
    return instantiateTemplate(source, parent, &p);
}

// Writing finishes before building starts, so the copy is made from a snapshot and can be placed
// under the original itself without copying itself again.
GameObject& instantiate(GameObject& original, Transform* parent) {
    Runtime& rt = Runtime::current();
    Builder b(parent ? parent->gameObject().scene() : rt.activeScene());
    TreeWriter writer(b);
    writer.assignIds(original);
    // Without a parent the copy becomes a scene root, so world placement keeps it where the
    // original stands. Under a parent the original's local values are used, relative to the new
    // parent.
    Json entry = writer.write(original, parent == nullptr);
    return buildTree(entry, "copy of '" + original.name() + "'", original.name(), parent, nullptr, b,
                     [&](Builder::Scope& top) { writer.bindOutside(top); });
}

std::vector<GameObject*> buildSceneObjects(const Json& document, const std::string& displayFile, Scene& scene) {
    try {
        // Checked before construction begins, so a structural fault leaves nothing to undo.
        checkTop(document);
    } catch (const DocumentError& e) {
        throw DocumentError(displayFile + ": " + e.what());
    }
    Runtime& rt = Runtime::current();
    Builder b(scene);
    rt.beginConstruction();
    try {
        // The root objects share one scope, so a component under objects[0] may refer to an id
        // declared under objects[5]; fields are read after the loop for that reason.
        Builder::Scope& top = b.newScope("");
        const Json& objects = document["objects"];
        for (size_t i = 0; i < objects.size(); ++i)
            b.buildObject(objects[i], "objects[" + std::to_string(i) + "]", nullptr, top, "GameObject");
        b.readFields();
    } catch (const DocumentError& e) {
        b.destroyBuilt();
        rt.endConstruction();
        throw DocumentError(displayFile + ": " + e.what());
    } catch (...) {
        b.destroyBuilt();
        rt.endConstruction();
        throw;
    }
    rt.endConstruction();
    // Unlike buildTree, deferActivation is not called for these roots; they are returned in
    // document order.
    return b.roots();
}

// Nested templates are loaded through Assets as part of the check. Faults that appear only while
// building, such as duplicate ids or bad field values in this document, are not found here.
void checkDocument(const Json& document, const std::string& displayFile) {
    try {
        checkTop(document);
    } catch (const DocumentError& e) {
        throw DocumentError(displayFile + ": " + e.what());
    }
}

} // namespace rt
