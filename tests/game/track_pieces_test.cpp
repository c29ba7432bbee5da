/*
 * Builds race track pieces in code and checks how they answer: which gate variant is active, what
 * may pass it, which materials and collision meshes it gets, how long a road segment is and how a
 * turn is measured. Most cases drive the pieces through their setters on a fresh runtime with the
 * null device; the last one builds a part from document text instead. Gates come from makeGate
 * with no variant chosen, so a case has to call setObstacleType before activePart or a refitted
 * collider can be read.
 */
#include <gtest/gtest.h>

#include "game/race/color_palette.h"
#include "game/race/ground_part.h"
#include "game/race/level_part.h"
#include "game/race/obstacle.h"
#include "game/race/obstackle_part.h"
#include "game/race/track_types.h"
#include "game/race/turn_signal.h"
#include "game/shared/layers.h"
#include "platform/assets/document.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"

namespace {

using JS = JellyState;

class TrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Some cases provoke an error log on purpose; with stderr off it does not clutter the test
        // output.
        rt::Log::setStderrEnabled(false);
        rt::Graphics::useNullDevice();
        rt::Runtime::create({.fixedStep = true});
    }
    void TearDown() override { rt::Runtime::shutdown(); }

    // A gate object holding one variant per kind, each a child with a mesh and a trigger.
    Obstacle& makeGate(std::vector<ObstackleType> kinds, std::vector<JS> accepted = {JS::CUBE}) {
        auto& gate = rt::GameObject::create("Gate");
        auto& obstacle = gate.addComponent<Obstacle>();
        std::vector<rt::Ref<ObstacklePart>> parts;
        for (ObstackleType kind : kinds) {
            auto& variant = rt::GameObject::create(obstackleTypeName(kind));
            variant.transform().setParent(&gate.transform());
            variant.setLayer(Layers::OBSTACKLE);
            // The tilt gives the refit something to undo. Were the variants created straight, the
            // later check for an identity rotation would hold without any work done.
            variant.transform().setLocalEulerAngles({0, 30, 0});
            // The mesh goes to the filter and the collider is handed none, so a collider that has
            // one later got it when a kind was chosen.
            variant.addComponent<rt::MeshFilter>().setSharedMesh(rt::Mesh::createCube(1));
            auto& renderer = variant.addComponent<rt::MeshRenderer>();
            auto& collider = variant.addComponent<rt::MeshCollider>();
            collider.isTrigger = true;
            auto& part = variant.addComponent<ObstacklePart>();
            part.setType(kind);
            // All variants of a gate share one list. With the default {CUBE}, the pair CUBE/CUBE
            // passes an active variant and CUBE/STAR does not.
            part.setPassStateRequirements(accepted);
            part.setCollider(&collider);
            part.setMeshRenderer(&renderer);
            parts.emplace_back(&part);
        }
        // Cases that read obstackleParts()[0] build their gate from a single kind, so the index
        // can only mean that variant.
        obstacle.setObstackleParts(parts);
        return obstacle;
    }
};

TEST_F(TrackTest, PassabilityNeedsBothShapesListed) {
    struct Case {
        ObstackleType kind;
        std::vector<JS> accepted;
        JS a, b;
        bool passes;
    };
    // With {CUBE}, CUBE/STAR fails on the second shape and SPHERE/CUBE on the first, so a test of
    // just one shape would be caught. STAR/CUBE against {CUBE, STAR} shows that the order of the
    // list does not matter. An empty list lets pairs through for NONE but blocks them for COOKIE.
    const Case cases[] = {
        {ObstackleType::NONE, {}, JS::STAR, JS::TREE, true},
        {ObstackleType::NONE, {}, JS::SPHERE, JS::SPHERE, true},
        {ObstackleType::TREE, {JS::CUBE}, JS::CUBE, JS::CUBE, true},
        {ObstackleType::TREE, {JS::CUBE}, JS::CUBE, JS::STAR, false},
        {ObstackleType::TREE, {JS::CUBE}, JS::SPHERE, JS::CUBE, false},
        {ObstackleType::TREE, {JS::CUBE, JS::STAR}, JS::STAR, JS::CUBE, true},
        {ObstackleType::COOKIE, {}, JS::COOKIE, JS::COOKIE, false},
    };
    for (const Case& c : cases) {
        // A new part for each row keeps the kind and list of one row from reaching the next.
        auto& part = rt::GameObject::create().addComponent<ObstacklePart>();
        part.setType(c.kind);
        part.setPassStateRequirements(c.accepted);
        EXPECT_EQ(part.isPassable(c.a, c.b), c.passes)
            << obstackleTypeName(c.kind) << " " << jellyStateName(c.a) << "/" << jellyStateName(c.b);
    }
}

TEST_F(TrackTest, SettingTheKindShowsOnlyItsVariants) {
    Obstacle& gate = makeGate({ObstackleType::TREE, ObstackleType::TREE_TOP, ObstackleType::COOKIE});
    // STAR is not in the default list {CUBE}, so this can pass only because no variant has been
    // chosen yet.
    EXPECT_TRUE(gate.isPassable(JS::STAR, JS::STAR)) << "no active variant: everything passes";

    gate.setObstacleType(ObstackleType::TREE);
    EXPECT_EQ(gate.type(), ObstackleType::TREE);
    ASSERT_NE(gate.activePart(), nullptr);
    EXPECT_EQ(gate.activePart()->type(), ObstackleType::TREE);
    for (auto& part : gate.obstackleParts()) {
        // Of the three variants one matches, so TREE_TOP and COOKIE have to be switched off by the
        // same call that switches TREE on.
        EXPECT_EQ(part->gameObject().activeSelf(), part->type() == ObstackleType::TREE) << obstackleTypeName(part->type());
        // Every variant's trigger is refitted to its mesh and straightened.
        EXPECT_TRUE(part->collider()->hasMesh());
        EXPECT_EQ(part->transform().localRotation(), rt::Quaternion::identity());
    }
    EXPECT_TRUE(gate.isPassable(JS::CUBE, JS::CUBE));
    // Once a variant is active, the gate answers by that variant's list, and STAR is missing from
    // it.
    EXPECT_FALSE(gate.isPassable(JS::CUBE, JS::STAR));

    // The active variant takes the gate's skin.
    auto material = rt::Material::create("Unlit");
    gate.setSkin(material);
    // Pointers are compared: the renderer must hold this very material, not an equal copy.
    EXPECT_EQ(gate.activePart()->meshRenderer()->sharedMaterial(), material);
}

// Copies of a gate share its mesh and so one collision tree; a changed mesh gets a new one.
TEST_F(TrackTest, GatesSharingAMeshShareOneCollisionTree) {
    Obstacle& a = makeGate({ObstackleType::TREE});
    Obstacle& b = makeGate({ObstackleType::TREE});
    // A cube of side 2 has extents of 1, which is the base for the 2.0 expected at the end once
    // the vertices are doubled.
    auto mesh = rt::Mesh::createCube(2);
    // makeGate created a separate cube for each gate, so both filters are pointed at one mesh
    // before any kind is chosen.
    for (Obstacle* gate : {&a, &b}) gate->obstackleParts()[0]->getComponent<rt::MeshFilter>()->setSharedMesh(mesh);
    a.setObstacleType(ObstackleType::TREE);
    b.setObstacleType(ObstackleType::TREE);
    auto tree = a.activePart()->collider()->sharedMesh();
    ASSERT_TRUE(tree);
    EXPECT_EQ(b.activePart()->collider()->sharedMesh(), tree);
    // Choosing the same kind again refits the collider, and an unchanged mesh must lead back to
    // the same tree.
    a.setObstacleType(ObstackleType::TREE);
    EXPECT_EQ(a.activePart()->collider()->sharedMesh(), tree);

    // The vertices are taken out, doubled and put back, so the mesh object stays the same while
    // its shape changes. Recognising a mesh by its address alone would return the stale tree.
    auto moved = mesh->vertices();
    for (auto& v : moved) v = v * 2.0f;
    mesh->setVertices(moved);
    // Gate b is refitted by this call; changing the mesh is followed by a new choice of kind
    // before the collider is read.
    b.setObstacleType(ObstackleType::TREE);
    ASSERT_NE(b.activePart()->collider()->sharedMesh(), tree);
    EXPECT_FLOAT_EQ(b.activePart()->collider()->sharedMesh()->bounds().extents.x, 2.0f);
}

TEST_F(TrackTest, UnknownKindIsLoggedOnlyWithoutAnEarlierVariant) {
    // Capture begins before the gate exists, so the exact comparison below also proves that
    // building it logs no error.
    rt::LogCapture log;
    Obstacle& gate = makeGate({ObstackleType::TREE});
    gate.setObstacleType(ObstackleType::BUTTERFLY_LEFT);
    EXPECT_EQ(log.texts(rt::LogLevel::Error), std::vector<std::string>{"Couldn't find obstackle type: BUTTERFLY_LEFT"});
    // With no earlier variant to fall back on, the one TREE variant is left switched off.
    EXPECT_FALSE(gate.obstackleParts()[0]->gameObject().activeSelf());

    // Clearing drops the first error, so the next check sees only what the two following calls
    // log.
    log.clear();
    gate.setObstacleType(ObstackleType::TREE);
    gate.setObstacleType(ObstackleType::COOKIE);
    EXPECT_TRUE(log.texts(rt::LogLevel::Error).empty());
    EXPECT_EQ(gate.activePart()->type(), ObstackleType::TREE) << "an unmatched kind keeps the earlier variant";
    // After an unmatched kind the two getters disagree: type() gives the kind asked for, COOKIE,
    // while activePart() is still the TREE variant. Code that uses both must not assume they
    // match.
    EXPECT_EQ(gate.type(), ObstackleType::COOKIE);
}

TEST_F(TrackTest, SegmentSetsBothGatesOrNothing) {
    auto& segment = rt::GameObject::create("Segment").addComponent<LevelPart>();
    Obstacle& player = makeGate({ObstackleType::TREE, ObstackleType::COOKIE});
    Obstacle& enemy = makeGate({ObstackleType::TREE, ObstackleType::COOKIE});

    segment.setObstacles(&player, nullptr);
    // The missing enemy gate is noticed before anything changes: the call returns false and the
    // player gate stays at NONE, so the two lanes cannot end up with different kinds.
    EXPECT_FALSE(segment.setObstacleType(ObstackleType::COOKIE));
    EXPECT_EQ(player.type(), ObstackleType::NONE);

    segment.setObstacles(&player, &enemy);
    EXPECT_TRUE(segment.setObstacleType(ObstackleType::COOKIE));
    EXPECT_EQ(player.activePart()->type(), ObstackleType::COOKIE);
    EXPECT_EQ(enemy.activePart()->type(), ObstackleType::COOKIE);
}

TEST_F(TrackTest, SegmentSkinColoursGroundByIndexAndGatesByLane) {
    auto& segment = rt::GameObject::create("Segment").addComponent<LevelPart>();
    auto& ground = rt::GameObject::create("Ground").addComponent<GroundPart>();
    auto& r0 = rt::GameObject::create().addComponent<rt::MeshRenderer>();
    auto& r1 = rt::GameObject::create().addComponent<rt::MeshRenderer>();
    ground.setSwapMaterials({&r0, &r1});
    Obstacle& player = makeGate({ObstackleType::TREE});
    Obstacle& enemy = makeGate({ObstackleType::TREE});
    segment.setParts({&ground});
    segment.setObstacles(&player, &enemy);
    // The checks below read the material through activePart(), so both gates need a chosen kind
    // first.
    segment.setObstacleType(ObstackleType::TREE);

    // Each call makes a new material, so comparing pointers tells exactly which slot of the
    // palette was used.
    auto m = [] { return rt::Material::create("Unlit"); };
    ColorPalette palette;
    // Three materials serve two renderers: renderer i takes material i, and a surplus material
    // does no harm.
    std::vector<std::shared_ptr<rt::Material>> groundMaterials{m(), m(), m()};
    palette.setGroundMaterials(groundMaterials);
    palette.setObstackleMaterials(m(), m());
    segment.setSkin(palette);
    EXPECT_EQ(r0.sharedMaterial(), groundMaterials[0]);
    EXPECT_EQ(r1.sharedMaterial(), groundMaterials[1]);
    EXPECT_EQ(player.activePart()->meshRenderer()->sharedMaterial(), palette.obstacklePlayerMaterial());
    EXPECT_EQ(enemy.activePart()->meshRenderer()->sharedMaterial(), palette.obstackleEnemyMaterial());

    // One material for two renderers leaves index 1 without an entry, which is reported by an
    // exception and not by wrapping round.
    palette.setGroundMaterials({m()});
    EXPECT_THROW(ground.setSkin(palette), std::out_of_range);
}

TEST_F(TrackTest, RoadLengthCountsStraightSegmentsOnly) {
    auto& segment = rt::GameObject::create("Segment");
    // The segment stands away from the origin so that length and position differ: its end lies at
    // world z 5 + 12 = 17, yet the length must be 12.
    segment.transform().setPosition({3, 0, 5});
    auto& part = segment.addComponent<LevelPart>();
    auto& end = rt::GameObject::create("End");
    end.transform().setParent(&segment.transform());
    end.transform().setLocalPosition({0, 0, 12});
    part.setPartEnd(&end.transform());
    EXPECT_FLOAT_EQ(part.roadLength(), 12.0f);

    // The end piece is still 12 away, but a quarter turn against the segment makes it a curve, and
    // a curve counts as 0.
    end.transform().setLocalEulerAngles({0, 90, 0});
    EXPECT_EQ(part.roadLength(), 0.0f);
}

TEST_F(TrackTest, TurnSignalMeasuresItsArcAndFiresOnce) {
    auto& center = rt::GameObject::create("Center");
    center.transform().setPosition({5, 0, 10});
    auto& trigger = rt::GameObject::create("Turn");
    trigger.transform().setPosition({0, 0, 10});
    trigger.setLayer(Layers::TURN_TRIGGER);
    auto& collider = trigger.addComponent<rt::BoxCollider>();
    collider.isTrigger = true;
    auto& signal = trigger.addComponent<TurnSignal>();
    // The measurement works without the first argument, which is null here; it rests on the centre
    // and the signal's own position.
    signal.setup(nullptr, &center.transform(), &collider, RacerType::ENEMY);
    rt::Runtime::current().tick();
    // From (0, 0, 10) to the centre (5, 0, 10) is 5. The perimeter is that of a quarter circle: 2
    // * pi * 5 / 4 = 7.853982.
    EXPECT_FLOAT_EQ(signal.turnRadius, 5.0f);
    EXPECT_FLOAT_EQ(signal.turnPerimeter, 7.853982f);

    signal.used();
    // Switching its own collider off is what keeps a used signal from being triggered again.
    EXPECT_FALSE(collider.enabled());
}

TEST_F(TrackTest, DocumentsNameShapesAndKinds) {
    auto tmpl = rt::Template::fromText(R"({"objects": [{"name": "Gate", "components": [
        {"type": "ObstacklePart", "fields": {"_type": "TREE_TOP", "_passStateRequirements": ["CUBE", "HEARTH"]}}]}]})");
    auto& part = rt::instantiate<ObstacklePart>(*tmpl, nullptr);
    // Documents give enum values by name, in single fields and inside lists alike.
    EXPECT_EQ(part.type(), ObstackleType::TREE_TOP);
    EXPECT_EQ(part.passStateRequirements(), (std::vector<JS>{JS::CUBE, JS::HEARTH}));

    for (const char* bad : {R"("_type": 5)", R"("_type": "")", R"("_type": "TREE_MIDDLE")"}) {
        // Each bad entry is one field, spliced in after the opening of "fields"; the tail closes
        // fields, component, components, object, objects and document in that order. A number is
        // refused like an unknown name, so documents cannot depend on the numeric order of the
        // kinds.
        auto broken = rt::Template::fromText(std::string(R"({"objects": [{"components": [{"type": "ObstacklePart", "fields": {)") +
                                             bad + "}}]}]}");
        EXPECT_THROW(rt::instantiate(*broken), rt::DocumentError) << bad;
    }
}

} // namespace
