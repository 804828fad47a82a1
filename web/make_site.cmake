# Makes the site (cmake -P, from web/Site.cmake): the data package of the game's assets and
# fonts, the page, the game, the manifest's icons, and the service worker with the list of files.
set(STAGE ${BUILD}/web-data)
file(REMOVE_RECURSE ${STAGE} ${SITE})
file(MAKE_DIRECTORY ${STAGE}/share/tilora ${SITE}/icons)

# The assets where the game looks for them installed (beside its program, at /), and the
# synthesised music and effects as Ogg.
file(COPY ${SOURCE}/assets/ ${SOUNDS}/ DESTINATION ${STAGE}/share/tilora)
# The fonts at the paths the game reads them from on Debian.
foreach(font comfortaa/Comfortaa-Bold.ttf dejavu/DejaVuSans-Bold.ttf)
  get_filename_component(dir /usr/share/fonts/truetype/${font} DIRECTORY)
  file(MAKE_DIRECTORY ${STAGE}${dir})
  file(COPY /usr/share/fonts/truetype/${font} DESTINATION ${STAGE}${dir})
endforeach()

execute_process(COMMAND python3 ${PACKAGER} ${SITE}/tilora.data --preload ${STAGE}@/ --js-output=${SITE}/tilora-data.js
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "file_packager failed (${rc})")
endif()

file(COPY ${BUILD}/tilora.js ${BUILD}/tilora.wasm ${SOURCE}/web/index.html ${SOURCE}/web/tilora-page.js
          ${SOURCE}/web/manifest.webmanifest DESTINATION ${SITE})
file(COPY_FILE ${SOURCE}/assets/Resources/Ui/AppIcon.svg ${SITE}/icons/icon.svg)
foreach(size 192 512)
  execute_process(COMMAND ${RSVG} -w ${size} -h ${size} -o ${SITE}/icons/icon-${size}.png ${SOURCE}/assets/Resources/Ui/AppIcon.svg
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rsvg-convert failed for the ${size} px icon")
  endif()
endforeach()

# The service worker caches every file; its version is the files' hash, so a new build replaces
# the old cache.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(SORT files)
set(all "")
set(list "'./'")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND all "${f} ${h}\n")
  string(APPEND list ", '${f}'")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 TILORA_SITE_VERSION)
set(TILORA_SITE_FILES ${list})
configure_file(${SOURCE}/web/sw.js.in ${SITE}/sw.js @ONLY)
