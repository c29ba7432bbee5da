// Component-wise closeness of two vectors, naming both on a failure.
#pragma once
#include "platform/math/vector.h"
#include <gtest/gtest.h>

inline void expectNear(rt::Vector3 a, rt::Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}
