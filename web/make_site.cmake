# Makes the site (cmake -P, from web/Site.cmake): the data packages of the game's assets and
# fonts, the page, the game, the manifest's icons, and the service worker with the list of files.
# The first frame needs only tilora.data; tilora-late.data (the music, which the game waits for,
# and the fallback font, which only a broken UI font calls for) comes after it.
set(STAGE ${BUILD}/web-data)
set(LATE ${BUILD}/web-data-late)
file(REMOVE_RECURSE ${STAGE} ${LATE} ${SITE})
file(MAKE_DIRECTORY ${STAGE}/share/tilora ${LATE} ${SITE}/icons)

# The assets where the game looks for them installed (beside its program, at /), and the
# synthesised music and effects as Ogg.
file(COPY ${SOURCE}/assets/ ${SOUNDS}/ DESTINATION ${STAGE}/share/tilora)
# The fonts at the paths the game reads them from on Debian.
foreach(font comfortaa/Comfortaa-Bold.ttf:${STAGE} dejavu/DejaVuSans-Bold.ttf:${LATE})
  string(REPLACE ":" ";" font "${font}")
  list(GET font 0 file)
  list(GET font 1 into)
  get_filename_component(dir /usr/share/fonts/truetype/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${into}${dir})
  file(COPY /usr/share/fonts/truetype/${file} DESTINATION ${into}${dir})
endforeach()

execute_process(COMMAND python3 ${SOURCE}/web/late_list.py ${STAGE} ${LATE} Music RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "late_list.py failed (${rc})")
endif()

foreach(package tilora:${STAGE} tilora-late:${LATE})
  string(REPLACE ":" ";" package "${package}")
  list(GET package 0 name)
  list(GET package 1 from)
  execute_process(COMMAND python3 ${PACKAGER} ${SITE}/${name}.data --preload ${from}@/ --js-output=${SITE}/${name}-data.js
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "file_packager failed for ${name}.data (${rc})")
  endif()
endforeach()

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

# The maskable icon (launchers cut it to their own shape): the backdrop to the edges, the blocks
# inside the mask's safe circle.
execute_process(COMMAND python3 ${SOURCE}/web/maskable_icon.py ${SOURCE}/assets/Resources/Ui/AppIcon.svg ${BUILD}/icon-maskable.svg
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "maskable_icon.py failed (${rc})")
endif()
foreach(size 192 512)
  execute_process(COMMAND ${RSVG} -w ${size} -h ${size} -o ${SITE}/icons/icon-maskable-${size}.png ${BUILD}/icon-maskable.svg
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rsvg-convert failed for the ${size} px maskable icon")
  endif()
endforeach()

# The service worker, then the build's stamp and list of files (sizes and hashes) in the page's
# script, the worker and files.json.
file(COPY_FILE ${SOURCE}/web/sw.js.in ${SITE}/sw.js)
execute_process(COMMAND python3 ${SOURCE}/web/site_list.py ${SITE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "site_list.py failed (${rc})")
endif()
