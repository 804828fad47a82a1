# The site in ${CMAKE_BINARY_DIR}/site: the page, the game (.js, .wasm), its data package, the
# manifest with icons and the service worker. Any static file server serves it.
set(TILORA_SITE ${CMAKE_BINARY_DIR}/site)
target_link_options(tilora PRIVATE
  --js-library ${CMAKE_SOURCE_DIR}/web/library_tilora.js
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16777216 -sFORCE_FILESYSTEM=1 -lidbfs.js
  # The heap grows by what is asked and 5 % more, not 20 %: it grows a few times in a run, while
  # scenes load, and never gives back what it took.
  -sMEMORY_GROWTH_GEOMETRIC_STEP=0.05
  # A stack of 1 MB, not 5 MB, inside that heap: every browser test passes on a quarter of it
  # (with the stack pointer checked at every function), and the page aborts with a message,
  # rather than writing over the heap, should it ever run out.
  -sTOTAL_STACK=1048576 -sSTACK_OVERFLOW_CHECK=1
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,addRunDependency,removeRunDependency)
set_property(TARGET tilora APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_tilora.js)

# The synthesised music and effects as Ogg Vorbis (the music a tenth of its WAVs' size).
find_program(TILORA_OGGENC oggenc REQUIRED)
find_program(TILORA_RSVG rsvg-convert REQUIRED)
set(TILORA_WEB_SOUNDS ${CMAKE_BINARY_DIR}/web-sounds)
set(TILORA_WEB_OGG "")
get_property(TILORA_SOUND_FILES GLOBAL PROPERTY TILORA_SOUND_FILES)
foreach(name IN LISTS TILORA_SOUND_FILES)
  add_custom_command(
    OUTPUT "${TILORA_WEB_SOUNDS}/Resources/${name}.ogg"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TILORA_WEB_SOUNDS}/Resources/Music" "${TILORA_WEB_SOUNDS}/Resources/Sound"
    COMMAND ${TILORA_OGGENC} -Q -q 3 -o "${TILORA_WEB_SOUNDS}/Resources/${name}.ogg" "${TILORA_GEN_ASSETS}/Resources/${name}.wav"
    DEPENDS tilora_sounds "${TILORA_GEN_ASSETS}/Resources/${name}.wav"
    COMMENT "Encoding ${name} as Ogg Vorbis"
    VERBATIM)
  list(APPEND TILORA_WEB_OGG "${TILORA_WEB_SOUNDS}/Resources/${name}.ogg")
endforeach()

file(GLOB_RECURSE TILORA_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
file(GLOB TILORA_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
add_custom_command(
  OUTPUT ${TILORA_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DBUILD=${CMAKE_BINARY_DIR} -DSITE=${TILORA_SITE}
          -DSOUNDS=${TILORA_WEB_SOUNDS} -DRSVG=${TILORA_RSVG}
          -DPACKAGER=${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py -P ${CMAKE_SOURCE_DIR}/web/make_site.cmake
  DEPENDS tilora ${TILORA_WEB_OGG} ${TILORA_ASSET_FILES} ${TILORA_PAGE_FILES} ${CMAKE_SOURCE_DIR}/web/make_site.cmake
  COMMENT "Making the site in ${TILORA_SITE}"
  VERBATIM)
add_custom_target(tilora_site ALL DEPENDS ${TILORA_SITE}/sw.js)
