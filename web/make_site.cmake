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

# The service worker, then the build's stamp and list of files (sizes and hashes) in the page's
# script, the worker and files.json.
file(COPY_FILE ${SOURCE}/web/sw.js.in ${SITE}/sw.js)
execute_process(COMMAND python3 ${SOURCE}/web/site_list.py ${SITE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "site_list.py failed (${rc})")
endif()
