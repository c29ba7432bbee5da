// A runtime with the fixed step and a jelly built from small icospheres, with
// tuning whose curves are constant so every step can be computed by hand.
#pragma once
#include "expect_near.h"
#include "game/jelly/elastic_mesh.h"
#include "game/jelly/jelly_shape_builder.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <gtest/gtest.h>

namespace jelly::test {

inline std::shared_ptr<JellyStateSO> shapeRecord(std::shared_ptr<rt::Mesh> mesh, JellyState state) {
    auto s = std::make_shared<JellyStateSO>();
    s->setMesh(std::move(mesh));
    s->setJellyState(state);
    return s;
}

class JellyFixture : public ::testing::Test {
protected:
    // The hand-worked steps use the same two numbers that SetUp puts in the curves: a pull of 100
    // per unit of distance and a tenth of the speed lost per step.
    static constexpr float kSpring = 100, kDamp = 0.1f;

    // The runtime comes first because the game object is created in it. init is left to each test,
    // which can then change the tuning or the shapes beforehand.
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        params = std::make_shared<JellyParametersSO>();
        params->_springCurve = rt::AnimationCurve::constant(0, 1, kSpring);
        params->_springFactor = 1;
        params->_dampingCurve = rt::AnimationCurve::constant(0, 1, kDamp);
        params->_dampingFactor = 1;
        // Equal ends leave nothing to chance: each factor is 1.
        params->_springRandomValues = {1, 1};
        params->_dampRandomValues = {1, 1};
        params->_randomPerlinFactor = 1;
        sphere = buildIcosphere(1);
        // The order sets the indices used by the tests: 0 sphere, 1 cube, 2 star.
        for (JellyState s : {JellyState::SPHERE, JellyState::CUBE, JellyState::STAR})
            shapes.push_back(shapeRecord(buildShapeMesh(*sphere, s), s));
        object = &rt::GameObject::create("Jelly");
        jelly = &object->addComponent<ElasticMesh>();
        jelly->setJellyParams(params);
    }
    void TearDown() override { rt::Runtime::shutdown(); }

    // Reads the record, not the component, so expectations don't depend on the code being tested.
    rt::Vector3 shapePosition(int shape, int vertex) const {
        return shapes[size_t(shape)]->mesh()->vertices()[size_t(vertex)];
    }

    std::shared_ptr<JellyParametersSO> params;
    std::shared_ptr<rt::Mesh> sphere;
    std::vector<std::shared_ptr<JellyStateSO>> shapes;
    rt::GameObject* object = nullptr;
    ElasticMesh* jelly = nullptr;
};


} // namespace jelly::test
