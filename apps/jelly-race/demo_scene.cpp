/*
 * Sets up a small display world in code: a camera, light and sky, ground with two rows of posts, a
 * turning cube with particles above it, and a title. A single call creates the objects, attaches
 * their components and keeps no handle to them. Sky, fog and ambient light go into the shared
 * RenderSettings rather than onto an object. Afterwards the code here acts only through
 * Turntable's update.
 */
#include "demo_scene.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using namespace rt;

namespace jr {

namespace {

// Scaling by the frame's delta time keeps the speed independent of the frame rate: at 30 degrees
// per second a full turn takes 12 seconds.
struct Turntable : Component {
    float degreesPerSecond = 30;
    void update() override { transform().rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};

} // namespace

void buildDemoScene() {
    auto& cam = GameObject::create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 3.5f, -7});
    cam.transform().setRotation(Quaternion::euler(18, 0, 0));
    auto& camera = cam.addComponent<Camera>();
    camera.setFarClipPlane(200);

    auto sky = Material::create("Sky");
    RenderSettings::skybox = sky;
    RenderSettings::fog = true;
    RenderSettings::fogColor = Color(0.93f, 0.82f, 0.86f);
    RenderSettings::fogStartDistance = 15;
    RenderSettings::fogEndDistance = 90;
    RenderSettings::ambientLight = Color(0.4f, 0.38f, 0.45f);
    auto& sun = GameObject::create("Sun");
    sun.transform().setRotation(Quaternion::euler(50, -30, 0));
    sun.addComponent<Light>();

    auto groundMat = Material::create("Lit");
    groundMat->setColor(Color(0.55f, 0.8f, 0.45f));
    auto& ground = GameObject::create("Ground");
    ground.addComponent<MeshFilter>().setSharedMesh(Mesh::createPlane(60, 200, 20));
    ground.addComponent<MeshRenderer>().setSharedMaterial(groundMat);
    ground.transform().setPosition({0, 0, 80});

    // One material serves all the posts, so a change to its colour shows on every one of them.
    auto postMat = Material::create("Lit");
    postMat->setColor(Color(0.95f, 0.55f, 0.3f));
    for (int i = 0; i < 12; ++i) {
        auto& post = GameObject::create("Post");
        // Odd posts stand at x = 4 and even ones at x = -4, 12 units apart in depth: i = 0 is at z
        // = 6, i = 11 at z = 138. From the camera at z = -7, those from i = 7 on lie beyond
        // fogEndDistance.
        post.transform().setPosition({i % 2 ? 4.0f : -4.0f, 0.6f, 6.0f + 12.0f * float(i)});
        post.transform().setLocalScale({0.6f, 1.2f, 0.6f});
        post.addComponent<MeshFilter>().setSharedMesh(Mesh::createCube());
        post.addComponent<MeshRenderer>().setSharedMaterial(postMat);
    }

    auto jellyMat = Material::create("Glossy");
    jellyMat->setColor(Color(0.3f, 0.6f, 1.0f, 0.8f));
    auto& jelly = GameObject::create("Jelly");
    jelly.transform().setPosition({0, 1.1f, 2});
    jelly.transform().setLocalScale({1.6f, 1.6f, 1.6f});
    jelly.addComponent<MeshFilter>().setSharedMesh(Mesh::createCube());
    jelly.addComponent<MeshRenderer>().setSharedMaterial(jellyMat);
    jelly.addComponent<Turntable>();

    auto& fx = GameObject::create("Sparkles");
    fx.transform().setPosition({0, 2.2f, 2});
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.startLifetime = 1.6f;
    ps.startSpeed = 1.5f;
    ps.startSize = 0.18f;
    // With a lifetime of 1.6 seconds this settles at about 64 live particles (40 * 1.6).
    ps.rateOverTime = 40;
    ps.startColor = Color(1, 0.95f, 0.5f, 1);
    ps.colorOverLifetimeEnabled = true;
    ps.colorOverLifetime = ColorGradient::twoColors(Color(1, 1, 1, 1), Color(1, 1, 1, 0));

    auto& canvas = GameObject::create("Canvas");
    canvas.addComponent<Canvas>();
    auto& label = GameObject::create("Title");
    label.transform().setParent(&canvas.transform(), false);
    auto& rect = label.addComponent<RectTransform>();
    // Both anchors sit on the parent's top edge, from its left to its right corner, so the width
    // follows the canvas. The size delta then makes the title 80 units narrower than the canvas
    // and 220 high.
    rect.setAnchors({0, 1}, {1, 1});
    rect.setPivot({0.5f, 1});
    rect.setSizeDelta({-80, 220});
    rect.setAnchoredPosition({0, -160});
    auto& text = label.addComponent<Text>();
    text.setText("Jelly Race");
    text.setFontSize(130);
    text.setBold(true);
    text.setAlignment(TextAnchor::MiddleCenter);
    text.setColor(Color(1, 1, 1, 1));
}

} // namespace jr
