# Writes the site's service worker: the list of the page's files and a
# version made from their contents, so that every build whose files differ
# gets a new worker (and the browser a fresh copy of the files).
#
#   cmake -DPELKO_SITE_DIR=SITE -DPELKO_WORKER_SOURCE=service-worker.js -P web_offline.cmake
set(files index.html pelkodog.css pelkodog-controls.js pelkodog-page.js pelkodog.js pelkodog.wasm pelkodog.data
  pelkodog.webmanifest icon.png icon-64.png icon-128.png icon-256.png)
set(digests "")
set(quoted "")
foreach(name ${files})
  if(NOT EXISTS "${PELKO_SITE_DIR}/${name}")
    message(FATAL_ERROR "${PELKO_SITE_DIR}/${name} is missing")
  endif()
  file(SHA256 "${PELKO_SITE_DIR}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 PELKO_SITE_VERSION)
list(JOIN quoted ", " PELKO_SITE_FILES)
configure_file("${PELKO_WORKER_SOURCE}" "${PELKO_SITE_DIR}/service-worker.js" @ONLY)
