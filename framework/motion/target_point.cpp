/*
 * Registers TargetPoint as a component; its methods are inline in the header.
 */
#include "framework/motion/target_point.h"

#include "platform/assets/type_registry.h"

namespace TolvarLib {
RT_REGISTER_COMPONENT(TargetPoint)
}
