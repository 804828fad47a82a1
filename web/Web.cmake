# The browser build (emscripten): the SDL family, FreeType and the JSON headers come from the web
# prefix that tools/setup.sh --web fills (tools/web/build_deps.sh), linked as plain .a files by
# path. emscripten's own "ports" would download at build time: none of them is ever named.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/web/prefix.sh OUTPUT_VARIABLE TILORA_WEB_PREFIX_DEFAULT
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(TILORA_WEB_PREFIX "${TILORA_WEB_PREFIX_DEFAULT}" CACHE PATH "The web build's libraries (tools/setup.sh --web)")
if(NOT EXISTS ${TILORA_WEB_PREFIX}/tilora-deps.txt)
  message(FATAL_ERROR "no web libraries in ${TILORA_WEB_PREFIX}: run tools/setup.sh --web first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${TILORA_WEB_PREFIX})

add_library(tilora_sdl INTERFACE)
target_include_directories(tilora_sdl SYSTEM INTERFACE ${TILORA_WEB_PREFIX}/include/SDL2 ${TILORA_WEB_PREFIX}/include)
foreach(lib SDL2_mixer SDL2_ttf freetype SDL2_image SDL2)
  target_link_libraries(tilora_sdl INTERFACE ${TILORA_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)  # header-only, copied into the prefix
add_library(Threads::Threads INTERFACE IMPORTED)              # no threads in the page

# Exceptions are thrown and caught by the game (bad saved files, driver errors).
# The coroutines are the older library's experimental ones.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# emcc's JavaScript optimiser needs Debian's node modules, whichever node runs it.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# The build's own tools (the sound synthesiser) run under node, on the real file system.
set(TILORA_HOST_TOOL_LINK_OPTIONS -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0)
