# The game for the web browser, built with emscripten (emcmake cmake): the
# same game sources with the web backend, and the data files of a native
# build packed with the page. Output: build-web/site/, plain static files.
set(PELKO_WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
set(PELKO_SITE_DIR ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${PELKO_SITE_DIR})

add_compile_options(-Wall -Wextra -Os)

# The data files come from a native build's make-assets (web.sh makes one):
# PELKO_WEB_ASSETS_DIR is the folder holding its Graph/ and Sound/.
set(PELKO_WEB_ASSETS_DIR "" CACHE PATH "Folder with the generated Graph/ and Sound/ of a native build")
if(NOT EXISTS "${PELKO_WEB_ASSETS_DIR}/Graph/font.tga")
  message(FATAL_ERROR "PELKO_WEB_ASSETS_DIR must name a native build folder with Graph/ and Sound/ (run ./web.sh)")
endif()
set(PELKO_WEB_DATA_DIR ${PELKO_WEB_ASSETS_DIR})
# The page's icon: the window icon of the desktop game; the large launcher
# icons for the app a browser installs.
set(PELKO_WEB_ICON ${PELKO_WEB_ASSETS_DIR}/tools/make-assets/pelkodog-32.png)
if(NOT EXISTS "${PELKO_WEB_ICON}")
  message(FATAL_ERROR "${PELKO_WEB_ICON} is missing: build the native target pelkodog-icon first (./web.sh does)")
endif()
set(PELKO_WEB_APP_ICON_SIZES 64 128 256)
set(PELKO_WEB_ICON_COMMANDS)
set(PELKO_WEB_APP_ICONS)
foreach(size ${PELKO_WEB_APP_ICON_SIZES})
  set(icon ${PELKO_WEB_ASSETS_DIR}/tools/make-assets/pelkodog-${size}.png)
  list(APPEND PELKO_WEB_ICON_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon} ${PELKO_SITE_DIR}/icon-${size}.png)
  list(APPEND PELKO_WEB_APP_ICONS ${icon})
endforeach()

# Only the catalogue goes into the package: no high-score file, no previews.
set(PELKO_WEB_GRAPH_FILES font.tga Antique.fnt dogLeft1.tga dogLeft2.tga dogUp1.tga dogUp2.tga
  pelko1.tga pelko2.tga pelko3.tga pelko4.tga pelko5.tga back1.tga backdrop1.tga PANEL1.TGA
  step.tga titel.tga speaker.tga exit.tga)
set(PELKO_WEB_SOUND_FILES Bark.wav Click.wav Dogdie.wav)
set(PELKO_WEB_PACKED_DIR ${CMAKE_BINARY_DIR}/packed)
set(PELKO_WEB_DATA_STAMP ${CMAKE_BINARY_DIR}/data.stamp)
set(PELKO_WEB_COPY_COMMANDS)
set(PELKO_WEB_DATA_FILES)
foreach(name ${PELKO_WEB_GRAPH_FILES})
  list(APPEND PELKO_WEB_COPY_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy
    ${PELKO_WEB_DATA_DIR}/Graph/${name} ${PELKO_WEB_PACKED_DIR}/Graph/${name})
  list(APPEND PELKO_WEB_DATA_FILES ${PELKO_WEB_DATA_DIR}/Graph/${name})
endforeach()
foreach(name ${PELKO_WEB_SOUND_FILES})
  list(APPEND PELKO_WEB_COPY_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy
    ${PELKO_WEB_DATA_DIR}/Sound/${name} ${PELKO_WEB_PACKED_DIR}/Sound/${name})
  list(APPEND PELKO_WEB_DATA_FILES ${PELKO_WEB_DATA_DIR}/Sound/${name})
endforeach()
add_custom_command(
  OUTPUT ${PELKO_WEB_DATA_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PELKO_WEB_PACKED_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELKO_WEB_PACKED_DIR}/Graph ${PELKO_WEB_PACKED_DIR}/Sound
  ${PELKO_WEB_COPY_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PELKO_WEB_ICON} ${PELKO_SITE_DIR}/icon.png
  ${PELKO_WEB_ICON_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${PELKO_WEB_DATA_STAMP}
  DEPENDS ${PELKO_WEB_DATA_FILES} ${PELKO_WEB_ICON} ${PELKO_WEB_APP_ICONS}
  COMMENT "Gathering the data files for the web package"
  VERBATIM)
add_custom_target(pelkodog-web-data DEPENDS ${PELKO_WEB_DATA_STAMP})

# The game: shell, pictures and text, gameplay, screens, the shared platform
# services (the key-script reader for replays among them) and the web backend.
file(GLOB PELKO_GAME_SOURCES CONFIGURE_DEPENDS
  src/handset/*.cpp src/gfx/*.cpp src/scores/*.cpp src/game/*.cpp src/screens/*.cpp src/shell/*.cpp)
file(GLOB PELKO_WEB_SOURCES CONFIGURE_DEPENDS ${PELKO_WEB_DIR}/*.cpp)
# Every shared service but the desktop's single-instance socket (the page has
# Web Locks instead) and the PNG writer (the page makes no PNG).
file(GLOB PELKO_WEB_COMMON_SOURCES CONFIGURE_DEPENDS src/platform/common/*.cpp)
list(FILTER PELKO_WEB_COMMON_SOURCES EXCLUDE REGEX "/(instance_link|png_writer)\\.cpp$")
add_executable(pelkodog-web ${PELKO_GAME_SOURCES} ${PELKO_WEB_SOURCES} ${PELKO_WEB_COMMON_SOURCES})
target_include_directories(pelkodog-web PRIVATE src)
# xxHash (the frame hash of recordings) is compiled from the host's header
# alone (Debian's libxxhash-dev), copied into a folder of its own so that
# the rest of the host's headers stay out of the emscripten build.
find_file(PELKO_XXHASH_HEADER xxhash.h PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT PELKO_XXHASH_HEADER)
  message(FATAL_ERROR "xxhash.h not found: install xxHash's headers (Debian package libxxhash-dev)")
endif()
configure_file(${PELKO_XXHASH_HEADER} ${CMAKE_BINARY_DIR}/xxhash/xxhash.h COPYONLY)
target_include_directories(pelkodog-web SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/xxhash)
set_target_properties(pelkodog-web PROPERTIES OUTPUT_NAME pelkodog RUNTIME_OUTPUT_DIRECTORY ${PELKO_SITE_DIR})
# The version goes into the header of every run the page keeps.
target_compile_definitions(pelkodog-web PRIVATE PELKODOG_VERSION="${PROJECT_VERSION}")
# emmalloc: the game allocates little and seldom, and the smaller allocator
# keeps the page's bytes down.
# ASYNCIFY_IGNORE_INDIRECT: the game gives the browser its turn (the frame
# wait, the pump's turn, a pause, the take-over wait) only on paths of direct
# calls from main and the frame loop, never beneath a call through a pointer
# (the window procedure, the message taps, the name keyboard's reader). Left
# out of the unwinding, every other function runs as plain code: the game's
# code is a third smaller and its drawing faster.
target_link_options(pelkodog-web PRIVATE
  -Os -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=16384 -sASYNCIFY_IGNORE_INDIRECT=1 -sMALLOC=emmalloc
  -sENVIRONMENT=web,worker -sMODULARIZE=1 -sEXPORT_NAME=PelkoDog -sEXIT_RUNTIME=0
  -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=67108864
  -sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]
  "SHELL:--js-library ${PELKO_WEB_DIR}/web_library.js"
  "SHELL:--preload-file ${PELKO_WEB_PACKED_DIR}/Graph@/pelkodog/Graph"
  "SHELL:--preload-file ${PELKO_WEB_PACKED_DIR}/Sound@/pelkodog/Sound")
set_property(TARGET pelkodog-web APPEND PROPERTY LINK_DEPENDS ${PELKO_WEB_DIR}/web_library.js ${PELKO_WEB_DATA_STAMP})
add_dependencies(pelkodog-web pelkodog-web-data)

# The page with its style and its scripts inside it (web_page.cmake), and
# beside it the run's worker and the manifest.
set(PELKO_WEB_INLINED pelkodog.css pelkodog-controls.js pelkodog-pause-menu.js pelkodog-keys.js pelkodog-runs.js
  pelkodog-watch.js pelkodog-page.js)
# A site built before they went inside the page keeps no copies of them
# (the service worker keeps every file the site holds).
set(PELKO_WEB_INLINED_IN_SITE ${PELKO_WEB_INLINED})
list(TRANSFORM PELKO_WEB_INLINED_IN_SITE PREPEND ${PELKO_SITE_DIR}/)
list(TRANSFORM PELKO_WEB_INLINED PREPEND ${PELKO_WEB_DIR}/)
add_custom_command(OUTPUT ${PELKO_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DPELKO_PAGE_SOURCE=${PELKO_WEB_DIR} -DPELKO_PAGE_OUTPUT=${PELKO_SITE_DIR}/index.html
    -P ${PELKO_WEB_DIR}/web_page.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PELKO_WEB_INLINED_IN_SITE}
  DEPENDS ${PELKO_WEB_DIR}/index.html ${PELKO_WEB_INLINED} ${PELKO_WEB_DIR}/web_page.cmake VERBATIM)
set(PELKO_WEB_PAGE_FILES ${PELKO_SITE_DIR}/index.html)
foreach(page pelkodog-run.js pelkodog.webmanifest)
  add_custom_command(OUTPUT ${PELKO_SITE_DIR}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${PELKO_WEB_DIR}/${page} ${PELKO_SITE_DIR}/${page}
    DEPENDS ${PELKO_WEB_DIR}/${page} VERBATIM)
  list(APPEND PELKO_WEB_PAGE_FILES ${PELKO_SITE_DIR}/${page})
endforeach()
add_custom_target(pelkodog-web-page ALL DEPENDS ${PELKO_WEB_PAGE_FILES})

# Last, the service worker: its file list and a version made from what the
# site holds now (rewritten only when that changes).
add_custom_target(pelkodog-web-offline ALL
  COMMAND ${CMAKE_COMMAND} -DPELKO_SITE_DIR=${PELKO_SITE_DIR} -DPELKO_WORKER_SOURCE=${PELKO_WEB_DIR}/service-worker.js
    -P ${PELKO_WEB_DIR}/web_offline.cmake
  COMMENT "Writing the service worker" VERBATIM)
add_dependencies(pelkodog-web-offline pelkodog-web pelkodog-web-page)
