/*
 * Checks how JSON documents become records and object trees, how references by path and by local
 * id are resolved, how live objects are copied, and what each faulty document reports. The test
 * types list their members with FIELDS and are registered by name, which is what lets a document
 * mention them. Every test gets a temporary asset folder and its own runtime. Loaded assets are
 * cached until a new runtime is created, so a test that rewrites a file creates another Runtime
 * before loading it again.
 */
#include "temp_dir.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace rt;
namespace fs = std::filesystem;

namespace {

enum class DocKind { Small, Big };

int awakeCount = 0;
// Filled by every DocProbe in the order its callbacks run, and cleared in SetUp along with the two
// counters.
std::vector<std::string> calls;

struct DocLevel : AssetRecord {
    int _number = 0;
    float _speed = 1;
    std::vector<std::string> _names;
    // Written in documents as an asset path. Two levels may name each other, so the loader has to
    // know a record before all its fields are filled.
    std::shared_ptr<DocLevel> _next;
    std::shared_ptr<Template> _segment;
    DocKind _kind = DocKind::Small;
    // The order given here is the order in which toJson writes the fields.
    FIELDS(_number, _speed, _names, _next, _segment, _kind)
};

// A second record type, needed to show what happens when a path leads to a valid record of the
// wrong kind.
struct DocOther : AssetRecord {
    int _x = 0;
    FIELDS(_x)
};

// A non-record asset type with its own loader.
struct DocBlob {
    std::string text;
};
// Counts runs of the loader, not requests for a blob, so it tells whether the cache was used.
int blobLoads = 0;

// Holds one field of each sort a component can have: plain values, shared assets, references to
// scene objects and a list of them. Its callbacks note what they could already see.
struct DocProbe : Component {
    float _speed = 0;
    Vector3 _offset;
    std::shared_ptr<DocLevel> _level;
    std::shared_ptr<DocBlob> _blob;
    Ref<Transform> _target;
    Ref<DocProbe> _buddy;
    std::vector<Ref<GameObject>> _items;
    FIELDS(_speed, _offset, _level, _blob, _target, _buddy, _items)

    // Fields are set and the whole tree exists before any awake.
    bool targetSetAtAwake = false;
    // -1 means awake has not run, which 0 could not tell apart from a tree without children.
    int childrenAtAwake = -1;
    void awake() override {
        ++awakeCount;
        targetSetAtAwake = static_cast<bool>(_target);
        childrenAtAwake = transform().root().childCount();
        calls.push_back(name() + ".awake");
    }
    void onEnable() override { calls.push_back(name() + ".onEnable"); }
};

} // namespace

// Names stand in the order of the enumerators. Documents use the name, while toJson writes the
// number, so "Big" in a file comes out as 1.
RT_ENUM_NAMES(DocKind, "Small", "Big")
RT_REGISTER_RECORD(DocLevel)
RT_REGISTER_RECORD(DocOther)
RT_REGISTER_COMPONENT(DocProbe)

namespace {

// The variable exists for its initialiser, which registers the loader before any test runs.
const bool blobLoader = [] {
    Assets::registerLoader<DocBlob>([](const std::string& path) {
        // Counted inside the loader, so a request answered from the cache leaves the number alone.
        ++blobLoads;
        return std::make_shared<DocBlob>(DocBlob{Assets::readText(Assets::resolve(path))});
    });
    return true;
}();

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = jrtest::makeTempDir("docs");
        Runtime::create({.fixedStep = true});
        Assets::setRoot(root_);
        // The counters are globals and would otherwise carry over from the test before.
        awakeCount = 0;
        blobLoads = 0;
        calls.clear();
        // The two levels name each other, and paths are given without ".json".
        write("data/levels/level_01.json",
              R"({"type": "DocLevel", "_number": 1, "_speed": 2.5, "_names": ["a", "b"],
                  "_next": "data/levels/level_02", "_kind": "Big"})");
        write("data/levels/level_02.json", R"({"type": "DocLevel", "_number": 2, "_next": "data/levels/level_01"})");
        write("data/other.json", R"({"type": "DocOther", "_x": 3})");
        write("blobs/hello.txt", "hello");
        // Root probe points at its child, the child's probe and both objects.
        write("templates/pair.json", R"({"objects": [{
            "id": "root", "name": "Pair", "layer": 3, "transform": {"position": [1, 2, 3]},
            "components": [{"type": "DocProbe", "fields": {
                "_speed": 4, "_target": "#kid", "_buddy": "#kidProbe", "_items": ["#kid", "#root", null],
                "_level": "data/levels/level_01", "_blob": "blobs/hello.txt"}}],
            "children": [{"id": "kid", "name": "Kid", "active": true,
                          "components": [{"type": "DocProbe", "id": "kidProbe", "fields": {"_buddy": "#kidProbe"}}]}]
        }]})");
    }
    void TearDown() override {
        Runtime::shutdown();
        // The root is cleared so that later tests do not resolve paths into a folder that is about
        // to be deleted.
        Assets::setRoot({});
        fs::remove_all(root_);
    }
    // Creates the folders on the way and replaces a file already there. The stream is a temporary
    // and closes at the end of its statement, so the text is on disk when a load follows.
    void write(const std::string& rel, const std::string& text) {
        fs::path p = fs::path(root_) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Builds the path in the form error messages use, so expected texts do not depend on where the
    // temporary folder lies.
    static std::string shown(const std::string& rel) { return Assets::displayPath(Assets::resolve(rel)); }
    static size_t objectCount() { return Runtime::current().activeScene().objects().size(); }

    std::string root_;
};

TEST_F(DocumentTest, RecordsAreSharedAndNameEachOther) {
    auto a = Assets::load<DocLevel>("data/levels/level_01");
    EXPECT_EQ(a, Assets::load<DocLevel>("data/levels/level_01"));
    EXPECT_EQ(a->name(), "level_01");
    EXPECT_EQ(a->assetPath(), "data/levels/level_01");
    EXPECT_EQ(a->_number, 1);
    EXPECT_FLOAT_EQ(a->_speed, 2.5f);
    EXPECT_EQ(a->_kind, DocKind::Big);
    ASSERT_TRUE(a->_next);
    EXPECT_EQ(a->_next, Assets::load<DocLevel>("data/levels/level_02"));
    // Following the circle leads back to the same record, not to a second copy of level_01.
    EXPECT_EQ(a->_next->_next, a);
    // A fresh runtime starts with nothing loaded.
    Runtime::create({.fixedStep = true});
    // The old record is still held by a, so its address cannot be reused, and a different pointer
    // proves a new load.
    EXPECT_NE(Assets::load<DocLevel>("data/levels/level_01").get(), a.get());
}

TEST_F(DocumentTest, RecordJsonTextKeepsDeclaredOrderAndReadsLeniently) {
    auto a = Assets::load<DocLevel>("data/levels/level_01");
    const std::string text = toJson(*a);
    // References to assets are written as their paths, an empty one as null and the enum as its
    // number.
    EXPECT_EQ(text, R"({"_number":1,"_speed":2.5,"_names":["a","b"],"_next":"data/levels/level_02","_segment":null,"_kind":1})");
    DocLevel copy;
    fromJsonOverwrite(text, copy);
    EXPECT_EQ(toJson(copy), text);
    // The path in the text is looked up again and leads to the record already loaded, not to a
    // copy of it.
    EXPECT_EQ(copy._next, a->_next);

    // Names that are not known are passed over here, while loading the same key from a document
    // file is an error.
    fromJsonOverwrite(R"({"_speed": 9, "unknown": [1, 2]})", copy);
    EXPECT_FLOAT_EQ(copy._speed, 9);
    EXPECT_EQ(copy._number, 1);  // not named: kept
    // The leniency covers unknown and absent names only: a known field with a value of the wrong
    // type still throws, and so does broken JSON.
    EXPECT_THROW(fromJsonOverwrite(R"({"_number": "x"})", copy), DocumentError);
    EXPECT_THROW(fromJsonOverwrite("{", copy), DocumentError);
}

TEST_F(DocumentTest, TemplateCopiesPointAtTheirOwnChildren) {
    auto tmpl = Assets::load<Template>("templates/pair");
    EXPECT_EQ(tmpl, Assets::load<Template>("templates/pair"));
    GameObject& holder = GameObject::create("Holder");
    // Holder is moved off the origin so that local and world positions of its child differ.
    holder.transform().setPosition({10, 0, 0});

    GameObject& a = instantiate(*tmpl, &holder.transform());
    GameObject& b = instantiate(*tmpl, Vector3{0, 0, 5}, Quaternion::identity());
    for (GameObject* g : {&a, &b}) {
        auto* probe = g->getComponent<DocProbe>();
        Transform* kid = g->transform().find("Kid");
        ASSERT_TRUE(probe && kid);
        auto* kidProbe = kid->gameObject().getComponent<DocProbe>();
        // Local ids are resolved anew for each copy. A reference resolved once for the template
        // would make both copies point at the first one's Kid.
        EXPECT_EQ(probe->_target.get(), kid);
        EXPECT_EQ(probe->_buddy.get(), kidProbe);
        EXPECT_EQ(kidProbe->_buddy.get(), kidProbe);
        ASSERT_EQ(probe->_items.size(), 3u);
        EXPECT_EQ(probe->_items[0].get(), &kid->gameObject());
        EXPECT_EQ(probe->_items[1].get(), g);
        // A null entry keeps its place in the list, so the entries around it do not shift.
        EXPECT_FALSE(probe->_items[2]);
        EXPECT_TRUE(probe->targetSetAtAwake);
        // Either way of counting gives 1: b has no parent and one Kid, and Holder has a as its one
        // child, which again has one Kid.
        EXPECT_EQ(probe->childrenAtAwake, 1);
        EXPECT_EQ(g->name(), "Pair");
        EXPECT_EQ(g->layer(), 3);
    }
    EXPECT_EQ(a.transform().parent(), &holder.transform());
    // Given only a parent, the copy keeps the template's position as its local one. Given a
    // position, as for b, that replaces it.
    EXPECT_EQ(a.transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(b.transform().position(), Vector3(0, 0, 5));
    // Assets named by path are shared by both copies and loaded once.
    EXPECT_EQ(a.getComponent<DocProbe>()->_level, b.getComponent<DocProbe>()->_level);
    EXPECT_EQ(a.getComponent<DocProbe>()->_blob->text, "hello");
    EXPECT_EQ(a.getComponent<DocProbe>()->_blob, b.getComponent<DocProbe>()->_blob);
    EXPECT_EQ(blobLoads, 1);
    // Awake and onEnable of a copy run once it is complete, root first.
    EXPECT_EQ(calls, (std::vector<std::string>{"Pair.awake", "Pair.onEnable", "Kid.awake", "Kid.onEnable",
                                               "Pair.awake", "Pair.onEnable", "Kid.awake", "Kid.onEnable"}));
}

TEST_F(DocumentTest, NestedTemplatesKeepTheirOwnIdsAndTakeOverrides) {
    // The host uses the id "kid" for its left child, although the nested template has a "kid" of
    // its own. Ids belong to the document they are written in, so the two do not clash.
    write("templates/row.json", R"({"objects": [{"name": "Row", "children": [
        {"id": "kid", "template": "templates/pair", "name": "Left", "transform": {"position": [-1, 0, 0]}},
        {"template": "templates/pair", "name": "Right",
         "components": [{"type": "DocProbe", "fields": {"_target": "#kid"}}]}]}]})");
    GameObject& row = instantiate(*Assets::load<Template>("templates/row"));
    Transform* left = row.transform().find("Left");
    Transform* right = row.transform().find("Right");
    ASSERT_TRUE(left && right);
    // The host's position replaces the template's (1, 2, 3).
    EXPECT_EQ(left->localPosition(), Vector3(-1, 0, 0));
    EXPECT_EQ(left->gameObject().getComponent<DocProbe>()->_target.get(), left->find("Kid"));
    // The host's "#kid" is its own id for Left, not the template's child.
    auto probes = right->gameObject().getComponents<DocProbe>();
    // A component listed beside "template" is added to those the template brings and not merged
    // into them, so Right has two probes and the host's comes second.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[1]->_target.get(), left);
}

TEST_F(DocumentTest, CopyOfALiveObjectRemapsInsideAndKeepsOutsideReferences) {
    GameObject& outside = GameObject::create("Outside");
    auto& outsideProbe = outside.addComponent<DocProbe>();
    GameObject& original = instantiate(*Assets::load<Template>("templates/pair"));
    auto* probe = original.getComponent<DocProbe>();
    // Changed after creation, so a copy made from the template instead of the live object would
    // show 4.
    probe->_speed = 7;
    probe->_buddy = &outsideProbe;
    // This record has no file, so the copy can only take over the pointer; looking it up by path
    // would find nothing.
    auto madeInCode = std::make_shared<DocLevel>();
    probe->_level = madeInCode;
    original.transform().find("Kid")->gameObject().setActive(false);

    GameObject& copy = instantiate(original);
    auto* copied = copy.getComponent<DocProbe>();
    Transform* kid = copy.transform().find("Kid");
    ASSERT_TRUE(copied && kid);
    EXPECT_NE(copied, probe);
    EXPECT_FLOAT_EQ(copied->_speed, 7);
    EXPECT_EQ(copied->_target.get(), kid);
    EXPECT_EQ(copied->_items[1].get(), &copy);
    // The target lies outside the copied tree, so there is nothing to remap it to and both probes
    // share it.
    EXPECT_EQ(copied->_buddy.get(), &outsideProbe);
    EXPECT_EQ(copied->_level, madeInCode);
    EXPECT_EQ(copied->_blob, probe->_blob);
    EXPECT_FALSE(kid->gameObject().activeSelf());
    // Even a reference from a component to itself has to move to the copy, and it does so on a
    // child that is switched off.
    EXPECT_EQ(kid->gameObject().getComponent<DocProbe>()->_buddy.get(), kid->gameObject().getComponent<DocProbe>());
    EXPECT_EQ(copy.transform().position(), original.transform().position());
}

// Every kind of document fault names the file and the field path and leaves the scene as it was.
TEST_F(DocumentTest, DocumentErrorsNameFileAndPathAndBuildNothing) {
    struct Case {
        const char* what;
        const char* text;
        std::string message;  // after "<file>: "
    };
    const std::string level = shown("data/levels/missing.json");
    // Messages give the way to the fault with indexes from 0: children[1] is the second child.
    // Faults inside a nested template are reported with both files, the host first and then the
    // inner one.
    const Case cases[] = {
        {"does not parse", R"({"objects": [{"name": "A",,}]})", "does not parse: "},
        {"unknown key", R"({"objects": [{"name": "A", "colour": 3}]})", "field 'objects[0].colour': unknown key"},
        {"unknown type", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "field 'objects[0].components[0].type': unknown component type 'Nope'"},
        {"unknown field", R"({"objects": [{"components": [{"type": "DocProbe", "fields": {"_bogus": 1}}]}]})",
         "unknown field 'objects[0].components[0].DocProbe._bogus'"},
        // Names from before every field began with an underscore point to the new one.
        {"old field name", R"({"objects": [{"components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]})",
         "unknown field 'objects[0].components[0].BoxCollider.isTrigger' (did you mean '_isTrigger'?)"},
        {"old trailing underscore", R"({"objects": [{"components": [{"type": "MeshFilter", "fields": {"mesh_": null}}]}]})",
         "unknown field 'objects[0].components[0].MeshFilter.mesh_' (did you mean '_mesh'?)"},
        {"old camera field", R"({"objects": [{"components": [{"type": "Camera", "fields": {"fieldOfView_": 40}}]}]})",
         "unknown field 'objects[0].components[0].Camera.fieldOfView_' (did you mean '_fieldOfView'?)"},
        {"wrong value type", R"({"objects": [{"components": [{"type": "DocProbe"}], "children": [
            {"components": [{"type": "DocProbe"}]},
            {"components": [{"type": "DocProbe", "fields": {"_speed": "fast"}}]}]}]})",
         "field 'objects[0].children[1].components[0].DocProbe._speed': expected a number, found string"},
        {"wrong vector", R"({"objects": [{"transform": {"position": [1, 2]}}]})",
         "field 'objects[0].transform.position': expected 3 numbers"},
        {"dangling reference", R"({"objects": [{"components": [{"type": "DocProbe", "fields": {"_buddy": "#ghost"}}]}]})",
         "field 'objects[0].components[0].DocProbe._buddy': dangling reference: no object or component with local id 'ghost'"},
        {"two roots", R"({"objects": [{"name": "A"}, {"name": "B"}]})",
         "field 'objects': a template holds exactly one root object, found 2"},
        {"missing asset", R"({"objects": [{"components": [{"type": "DocProbe", "fields": {"_level": "data/levels/missing"}}]}]})",
         "field 'objects[0].components[0].DocProbe._level': " + level + ": no such file"},
        {"asset that is a folder", R"({"objects": [{"components": [{"type": "DocProbe", "fields": {"_level": "data/folder"}}]}]})",
         "field 'objects[0].components[0].DocProbe._level': " + shown("data/folder.json") + ": cannot be read: Is a directory"},
        {"asset path climbing out", R"({"objects": [{"components": [{"type": "DocProbe", "fields": {"_level": "data/../../outside"}}]}]})",
         "field 'objects[0].components[0].DocProbe._level': asset path 'data/../../outside.json' leads outside the asset folder " +
             Assets::displayPath(Assets::root())},
        {"absolute asset path", R"({"objects": [{"components": [{"type": "DocProbe", "fields": {"_level": "/etc/passwd"}}]}]})",
         "field 'objects[0].components[0].DocProbe._level': asset path '/etc/passwd.json' leads outside the asset folder " +
             Assets::displayPath(Assets::root())},
        {"record of the wrong type", R"({"objects": [{"components": [{"type": "DocProbe", "fields": {"_level": "data/other"}}]}]})",
         "field 'objects[0].components[0].DocProbe._level': 'data/other' is a DocOther, not a DocLevel"},
        {"duplicate id", R"({"objects": [{"id": "x", "children": [{"id": "x"}]}]})", "field 'objects[0].children[0].id': duplicate local id 'x'"},
        {"contains itself", R"({"objects": [{"children": [{"template": "templates/bad"}]}]})",
         "field 'objects[0].children[0].template': template 'templates/bad' contains itself"},
        {"bad nested template", R"({"objects": [{"children": [{"template": "templates/inner"}]}]})",
         "field 'objects[0].children[0]': " + shown("templates/inner.json") +
             ": field 'objects[0].components[0].DocProbe._speed': expected a number, found boolean"},
    };
    write("templates/inner.json", R"({"objects": [{"components": [{"type": "DocProbe", "fields": {"_speed": true}}]}]})");
    // A folder with the name of a document is found by its path but cannot be read, which needs
    // another message than a missing file.
    fs::create_directories(fs::path(root_) / "data/folder.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name matters: the "contains itself" row refers to templates/bad.
        write("templates/bad.json", c.text);
        Runtime::create({.fixedStep = true});  // fresh cache: the file changes every case
        // With one object present beforehand, the count also shows if a failed build were to clear
        // the scene.
        GameObject::create("Existing");
        awakeCount = 0;
        const size_t before = objectCount();
        // Stays empty if nothing is thrown, and the comparison below then fails.
        std::string message;
        try {
            instantiate(*Assets::load<Template>("templates/bad"));
        } catch (const DocumentError& e) {
            message = e.what();
        }
        std::string expected = shown("templates/bad.json") + ": " + c.message;
        // The rest of this message is the JSON parser's own wording, so only its beginning is
        // compared: rfind from position 0 finds the text at the start or not at all.
        if (std::string(c.what) == "does not parse") EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
        else EXPECT_EQ(message, expected);
        EXPECT_EQ(objectCount(), before);
        // Zero awakes also in rows where the fault sits in a late child, so the whole tree is
        // checked before any component wakes.
        EXPECT_EQ(awakeCount, 0);
    }
}

TEST_F(DocumentTest, LocalReferencesAdaptBetweenObjectsAndComponents) {
    auto t = Template::fromText(R"({"objects": [{"id": "me", "name": "Me", "children": [{"id": "c", "name": "C"}],
        "components": [{"type": "DocProbe", "id": "p", "fields": {"_items": ["#p"], "_buddy": "#me", "_target": "#c"}}]}]})");
    GameObject& g = instantiate(*t);
    auto* p = g.getComponent<DocProbe>();
    EXPECT_EQ(p->_items[0].get(), &g);                   // a component where an object is wanted: its object
    EXPECT_EQ(p->_buddy.get(), p);                       // an object where a component is wanted: its component
    EXPECT_EQ(p->_target.get(), g.transform().find("C"));
    // Object C has no DocProbe, so the reference cannot be adapted. The second argument stands
    // where the file name would be in the message.
    auto bad = Template::fromText(R"({"objects": [{"id": "me", "children": [{"id": "c"}],
        "components": [{"type": "DocProbe", "fields": {"_buddy": "#c"}}]}]})", "inline");
    try {
        instantiate(*bad);
        FAIL();
    } catch (const DocumentError& e) {
        EXPECT_STREQ(e.what(), "inline: field 'objects[0].components[0].DocProbe._buddy': local id 'c' is a rt::GameObject, not a DocProbe");
    }
}

TEST_F(DocumentTest, RecordErrorsNameTheFileAndField) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A suggestion is added only for a near miss: "_Number" differs in case and "_nxet" in two
    // swapped letters, while "_bogus" is close to nothing and gets none.
    const Case cases[] = {
        {R"({"type": "DocLevel", "_bogus": 1})", "unknown field '_bogus'"},
        {R"({"type": "Missing"})", "field 'type': unknown record type 'Missing'"},
        {R"({"type": "DocLevel", "_names": ["a", 2]})", "field '_names[1]': expected a string, found number"},
        {R"({"type": "DocLevel", "_kind": "Huge"})", "field '_kind': unknown enum value 'Huge' (valid: Small, Big)"},
        {R"({"type": "DocLevel", "_Number": 1})", "unknown field '_Number' (did you mean '_number'?)"},
        {R"({"type": "DocLevel", "_nxet": "data/other"})", "unknown field '_nxet' (did you mean '_next'?)"},
        {R"({"type": "DocLevel", "_next": "data/other"})", "field '_next': 'data/other' is a DocOther, not a DocLevel"},
    };
    for (const Case& c : cases) {
        write("data/bad.json", c.text);
        // Every row reuses the same path, so the new runtime makes sure that nothing kept from the
        // last row answers the load.
        Runtime::create({.fixedStep = true});
        try {
            Assets::load<DocLevel>("data/bad");
            // Reports the row and carries on with the next, where FAIL would leave the test.
            ADD_FAILURE() << c.text;
        } catch (const DocumentError& e) {
            EXPECT_EQ(std::string(e.what()), shown("data/bad.json") + ": " + c.message);
        }
    }
    // The file is valid in itself; it fails because the caller asks for a DocLevel and it holds a
    // DocOther.
    EXPECT_THROW(Assets::load<DocLevel>("data/other"), DocumentError);
}

} // namespace
