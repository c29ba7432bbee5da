// The menu jelly's pedestal: every face looks outwards (none culled away from
// the camera), and its top darkens towards the centre under the jelly.
#include "game/ui/menu_backdrop.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

TEST(MenuPedestalTest, FacesLookOutwardsAndTheTopCarriesASoftShadow) {
    auto mesh = makePedestalMesh(1.2f, 10, 1.0f, 0.6f, 32);
    ASSERT_EQ(mesh->subMeshCount(), 2);
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    float topArea = 0;
    for (int submesh = 0; submesh < 2; ++submesh) {
        std::vector<uint32_t> t = mesh->getTriangles(submesh);
        ASSERT_FALSE(t.empty()) << submesh;
        for (size_t i = 0; i < t.size(); i += 3) {
            const rt::Vector3 face = rt::Vector3::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            if (submesh == 0) topArea += face.magnitude() / 2;
            const rt::Vector3 centre = (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3;
            // Outwards: up on the top, away from the axis on the side.
            const rt::Vector3 out = submesh == 0 ? rt::Vector3::up() : rt::Vector3(centre.x, 0, centre.z);
            ASSERT_GT(rt::Vector3::dot(face, out), 0) << "submesh " << submesh << " triangle " << i / 3;
            ASSERT_GT(rt::Vector3::dot(n[t[i]], out), 0);
        }
    }
    // The top is the whole 32-gon, no wedge missing and none twice.
    EXPECT_NEAR(topArea, 16 * 1.2f * 1.2f * std::sin(2 * rt::kPi / 32), 1e-3f);
    // Darkest at the centre, untouched from the shadow's radius to the rim; the top sits at y 0, the foot at -10.
    float centre = 1, rim = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const float r = rt::Vector2(v[i].x, v[i].z).magnitude();
        if (r < 1e-4f) centre = mesh->colors()[i].r;
        if (r > 1.0f && v[i].y == 0) rim = std::max(rim, mesh->colors()[i].r);
    }
    EXPECT_NEAR(centre, 0.4f, 1e-4f);
    EXPECT_EQ(rim, 1);
    EXPECT_NEAR(mesh->bounds().max().y, 0, 1e-5f);
    EXPECT_NEAR(mesh->bounds().min().y, -10, 1e-5f);
}

} // namespace
