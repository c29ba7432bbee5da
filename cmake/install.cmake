# What `cmake --install` lays out (PREFIX/bin, PREFIX/share/jelly-race and the desktop's
# entry, icons and licences), and the .deb and .tar.gz CPack makes of it. The game finds
# its data as ../share/jelly-race from its own folder, so the tree runs wherever it is moved.
set(jr_data share/jelly-race)
set(jr_doc share/doc/jelly-race)

# The game and the tools a designer uses beside it (every executable under apps/).
file(GLOB jr_app_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/apps/*)
foreach(dir ${jr_app_dirs})
  get_filename_component(app ${dir} NAME)
  if(TARGET ${app})
    install(TARGETS ${app} RUNTIME DESTINATION bin)
  endif()
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${jr_data})
# The fonts the game draws with travel with it; the game prefers them to the system's.
# They are the subsets of DejaVu Sans and the Noto fallbacks cut to the tables' characters (jr_fonts).
install(DIRECTORY ${JR_FONTS_DIR}/ DESTINATION ${jr_data}/fonts)

# The licences of what the installed game carries: the fonts it copies, and the
# header-only image and font readers and the developer overlay compiled into it.
install(FILES /usr/share/doc/fonts-dejavu-core/copyright DESTINATION ${jr_doc} RENAME copyright.dejavu-fonts)
install(FILES /usr/share/doc/fonts-noto-core/copyright DESTINATION ${jr_doc} RENAME copyright.noto-fonts)
install(FILES /usr/share/doc/fonts-noto-cjk/copyright DESTINATION ${jr_doc} RENAME copyright.noto-cjk-fonts)
install(FILES /usr/share/doc/libstb-dev/copyright DESTINATION ${jr_doc} RENAME copyright.stb)
if(JR_DEV_OVERLAY)
  install(FILES /usr/share/doc/libimgui-dev/copyright DESTINATION ${jr_doc} RENAME copyright.imgui)
endif()

# Icons at the sizes desktops look for, drawn from the one SVG at build time.
find_program(JR_RSVG_CONVERT rsvg-convert REQUIRED)
set(jr_icon_svg ${CMAKE_SOURCE_DIR}/web/icon.svg)
set(jr_icon_pngs)
foreach(size 16 24 32 48 64 128 256 512)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}/jelly-race.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND ${JR_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${jr_icon_svg}
    DEPENDS ${jr_icon_svg} VERBATIM)
  list(APPEND jr_icon_pngs ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(jr_icons ALL DEPENDS ${jr_icon_pngs})
install(FILES ${jr_icon_svg} DESTINATION share/icons/hicolor/scalable/apps RENAME jelly-race.svg)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/jelly-race.desktop DESTINATION share/applications)

# Packages: `cpack` in the build folder (scripts/release.sh runs it).
set(CPACK_PACKAGE_NAME jelly-race)
set(CPACK_PACKAGE_VENDOR "Jelly Race team")
set(CPACK_PACKAGE_CONTACT "Jelly Race team <jelly-race@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D racing game: morph a jelly to fit through the gates")
set(CPACK_PACKAGE_DESCRIPTION "A single-player 3D racing game. Your jelly runs along a track beside a
computer jelly; drag left and right to morph it between shapes, and pass the
gates that let through only the shapes they accept.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
# The tarball unpacks into one folder named after the release, bin/ and share/ inside.
set(CPACK_PACKAGE_FILE_NAME jelly-race-${PROJECT_VERSION}-linux-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages come from dpkg-shlibdeps; the drivers are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1-mesa-dri, libegl-mesa0")
include(CPack)
