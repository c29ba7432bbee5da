/*
 * Checks the projection that shows the jelly's shape at the coming gate and tints it by whether it
 * can pass. setCanPass starts a tint when the state changes, and runtime ticks carry it forward
 * over 30 frames. updateMesh works separately from the tint: it hands over the live mesh and
 * either places the projection at a gate or hides it. The fixture wires the component by hand, so
 * no scene is loaded.
 */
#include "game/jelly/jelly_projection.h"
#include "platform/render/material.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include <gtest/gtest.h>

namespace {

// The three colours share one alpha, so the tests can follow a tint in red and green alone.
const rt::Color kDesigner(1, 1, 1, 0.5f), kPass(0, 1, 0, 0.5f), kBlock(1, 0, 0, 0.5f);

class JellyProjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Runtime::create({.fixedStep = true});
        auto& object = rt::GameObject::create("Projection");
        filter = &object.addComponent<rt::MeshFilter>();
        renderer = &object.addComponent<rt::MeshRenderer>();
        auto material = rt::Material::create("Unlit");
        material->setColor(kDesigner);
        renderer->setSharedMaterial(material);
        projection = &object.addComponent<JellyProjection>();
        projection->_meshFilter = filter;
        projection->_meshRenderer = renderer;
        projection->_passableColor = kPass;
        projection->_blockingColor = kBlock;
        projection->_colorChangeDuration = 0.5f;  // 30 fixed frames
    }
    void TearDown() override { rt::Runtime::shutdown(); }

    rt::Color tint() { return renderer->material()->color(); }
    // The runtime has a fixed step, so a number of ticks is an exact length of time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt::Runtime::current().tick();
    }

    rt::MeshFilter* filter = nullptr;
    rt::MeshRenderer* renderer = nullptr;
    JellyProjection* projection = nullptr;
};

TEST_F(JellyProjectionTest, TintFollowsThePassableState) {
    EXPECT_FALSE(projection->passable());
    projection->setCanPass(false);  // already the stored state: nothing starts
    frames(40);
    EXPECT_EQ(tint(), kDesigner);

    projection->setCanPass(true);
    frames(15);
    rt::Color mid = tint();
    EXPECT_GT(mid.r, 0.0f);  // on its way from white to green
    EXPECT_LT(mid.r, 0.5f);
    projection->setCanPass(true);  // repeating the state does not restart the tint
    // Together with the 15 frames before, this is 31, one more than the tint needs. Had the
    // repeated call started it again, it would be at frame 16 of 30 and not yet pure green.
    frames(16);
    EXPECT_EQ(tint(), kPass);

    projection->setCanPass(false);
    frames(31);
    EXPECT_EQ(tint(), kBlock);
}

TEST_F(JellyProjectionTest, ChangeMidTintStartsFromTheColourReached) {
    projection->setCanPass(true);
    frames(10);
    rt::Color reached = tint();
    projection->setCanPass(false);
    frames(1);
    rt::Color next = tint();
    // One frame on from `reached` toward red, not from white or green.
    EXPECT_GT(next.r, reached.r);
    EXPECT_LT(next.g, reached.g);
    // One frame out of 30 is a small move, so a larger drop would mean the tint had jumped.
    EXPECT_NEAR(next.g, reached.g, 0.15f);
    frames(30);
    EXPECT_EQ(tint(), kBlock);
}

TEST_F(JellyProjectionTest, ShowsTheLiveMeshAtTheNextGateOrHides) {
    auto live = rt::Mesh::createCube();
    auto& gate = rt::GameObject::create("Gate");
    gate.transform().setPosition({2, 0, 30});
    auto& gateComponent = gate.addComponent<rt::MeshFilter>();
    // Parked far from the gate, so a move, or the lack of one, is plain to see.
    projection->transform().setPosition({0, 1000, 0});

    projection->updateMesh(live, nullptr, nullptr);
    EXPECT_EQ(filter->sharedMesh(), live);
    // Without a gate the mesh is still handed over, but the projection is hidden and stays where
    // it was.
    EXPECT_FALSE(renderer->enabled());
    EXPECT_EQ(projection->transform().position(), rt::Vector3(0, 1000, 0));

    projection->updateMesh(live, &gateComponent, nullptr);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_EQ(projection->transform().position(), rt::Vector3(2, 0, 30));
    EXPECT_EQ(filter->sharedMesh(), live);
}

} // namespace
