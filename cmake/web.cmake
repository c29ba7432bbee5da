# The browser build's libraries, under Emscripten: its OpenGL ES 3 (WebGL 2), OpenAL
# and file systems. Host headers stay out of the include path: only the header-only
# JSON library is linked in, by its own folder.
add_library(jr_web_deps INTERFACE)
set(jr_web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${jr_web_include})
if(NOT EXISTS ${jr_web_include}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${jr_web_include}/nlohmann SYMBOLIC)
endif()
target_include_directories(jr_web_deps SYSTEM INTERFACE ${jr_web_include})
# C++ exceptions carry content and save errors to their handlers, as on the desktop.
# Coroutines hand over to each other with tail calls (symmetric transfer).
target_compile_options(jr_web_deps INTERFACE -fexceptions -mtail-call)
target_link_options(jr_web_deps INTERFACE -fexceptions -mtail-call -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2 -lopenal -lidbfs.js)
# The layers link whole (see jr_link_layers); this platform file does not say how.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
