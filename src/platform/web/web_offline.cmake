# Writes the site's service worker: the list of the page's files and a
# version made from their contents, so that every build whose files differ
# gets a new worker (and the browser a fresh copy of the files).
#
#   cmake -DPELKO_SITE_DIR=SITE -DPELKO_WORKER_SOURCE=service-worker.js -P web_offline.cmake
# Every file the site holds but the worker itself, so that a file added to
# the page is kept without a list to remember; the page's own must be there.
file(GLOB files RELATIVE "${PELKO_SITE_DIR}" LIST_DIRECTORIES false "${PELKO_SITE_DIR}/*")
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
foreach(name index.html pelkodog.js pelkodog.wasm pelkodog.data pelkodog.webmanifest)
  list(FIND files ${name} at)
  if(at LESS 0)
    message(FATAL_ERROR "${PELKO_SITE_DIR}/${name} is missing")
  endif()
endforeach()
set(digests "")
set(quoted "")
foreach(name ${files})
  file(SHA256 "${PELKO_SITE_DIR}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 PELKO_SITE_VERSION)
list(JOIN quoted ", " PELKO_SITE_FILES)
configure_file("${PELKO_WORKER_SOURCE}" "${PELKO_SITE_DIR}/service-worker.js" @ONLY)
