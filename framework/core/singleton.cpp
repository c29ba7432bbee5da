#include "framework/core/singleton.h"
#include "platform/scene/game_object.h"
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TolvarLib {

namespace detail {
std::string currentThreadName() {
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
    return name;
}

long currentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }
} // namespace detail

std::string componentText(const rt::Component& component) {
    return component.gameObject().name() + " (" + dottedName(demangle(typeid(component))) + ")";
}

} // namespace TolvarLib
