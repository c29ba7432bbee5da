# Sources kept out of the unity batches (see JR_UNITY): each defines a file-local name
# (in an anonymous namespace or static) that another file of the same target also
# defines, so the two cannot share a translation unit. A new clash shows as a
# redefinition or an ambiguous name in a Unity/unity_N_cxx.cxx file: list the file here.
set(JR_UNITY_SKIP_LAYERS
  framework/data/nrbf_string.cpp
  framework/data/save_game_data.cpp
  framework/vfx/visual_effect_so.cpp
  game/race/jelly_racer.cpp
  game/race/level_manager.cpp
  platform/assets/document.cpp
  platform/audio/audio_clip.cpp
  platform/audio/sound_file.cpp
  platform/scene_loading/scene_loader.cpp
  platform/storage/storage.cpp
  platform/ui/font_file.cpp)
set(JR_UNITY_SKIP_APPS
  apps/track-content/level_plan.cpp
  apps/track-content/track_meshes.cpp)
set(JR_UNITY_SKIP_TESTS
  tests/e2e/track_content_test.cpp
  tests/framework/core_tasks_test.cpp
  tests/framework/core_trigger_area_test.cpp
  tests/framework/ui_manager_test.cpp
  tests/platform/scene_load_test.cpp
  tests/platform/scene_test.cpp
  tests/platform/ui_sprite_test.cpp
  tests/render/screens_render_test.cpp)

# Marks the listed files (relative to the source tree) of the targets made in this directory.
function(jr_unity_skip)
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
