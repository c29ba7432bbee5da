// All of the runtime's value types.
#pragma once
#include "platform/math/mathf.h"
#include "platform/math/vector.h"
#include "platform/math/quaternion.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/color.h"
#include "platform/math/geometry.h"
#include "platform/math/animation_curve.h"
#include "platform/math/noise.h"
#include "platform/math/random.h"
