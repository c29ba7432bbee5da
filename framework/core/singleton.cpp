#include "framework/core/singleton.h"
#include "platform/scene/game_object.h"
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TolvarLib {

namespace detail {
std::string currentThreadName() {
#ifdef __EMSCRIPTEN__
    return "main";  // the browser build runs on one thread, which has no name to ask for
#else
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
    return name;
#endif
}

long currentThreadId() {
#ifdef __EMSCRIPTEN__
    return static_cast<long>(::getpid());  // as for a main thread on Linux
#else
    return static_cast<long>(::syscall(SYS_gettid));
#endif
}
} // namespace detail

std::string componentText(const rt::Component& component) {
    return component.gameObject().name() + " (" + dottedName(demangle(typeid(component))) + ")";
}

} // namespace TolvarLib
