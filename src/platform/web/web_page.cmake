# Writes the site's index.html: the page of src/platform/web with its style
# and its own scripts put inside it, so that the browser has all of them
# with the page's first response instead of seven requests later (on a
# small machine their arrival held up the game's start by tens of ms).
# The scripts run where the page's deferred ones ran, after its body and
# in the same order; the game's loader stays a file of its own (a run's
# worker loads it too), fetched from the head as the page opens.
#
#   cmake -DPELKO_PAGE_SOURCE=DIR -DPELKO_PAGE_OUTPUT=FILE -P web_page.cmake
file(READ "${PELKO_PAGE_SOURCE}/index.html" page)

# The style sheet, in a style element where its link was.
set(link "<link rel=\"stylesheet\" href=\"pelkodog.css\">")
string(FIND "${page}" "${link}" at)
if(at LESS 0)
  message(FATAL_ERROR "index.html has no link to pelkodog.css")
endif()
file(READ "${PELKO_PAGE_SOURCE}/pelkodog.css" style)
string(REPLACE "${link}" "<style>\n${style}</style>\n<link rel=\"preload\" href=\"pelkodog.js\" as=\"script\">" page "${page}")

# The deferred scripts, in their order, at the end of the body.
string(REGEX MATCHALL "<script defer src=\"[^\"]+\"></script>\n" tags "${page}")
if(NOT tags)
  message(FATAL_ERROR "index.html names no scripts")
endif()
set(scripts "")
foreach(tag ${tags})
  string(REGEX REPLACE "<script defer src=\"([^\"]+)\"></script>\n" "\\1" name "${tag}")
  string(REPLACE "${tag}" "" page "${page}")
  if(name STREQUAL "pelkodog.js")
    string(APPEND scripts "<script src=\"pelkodog.js\"></script>\n")
    continue()
  endif()
  file(READ "${PELKO_PAGE_SOURCE}/${name}" script)
  # Inside the page a script's text must not end its element early.
  string(TOLOWER "${script}" lower)
  string(FIND "${lower}" "</script" closing)
  if(NOT closing LESS 0)
    message(FATAL_ERROR "${name} holds </script, which cannot go inside the page")
  endif()
  string(APPEND scripts "<script>\n// ${name}\n${script}</script>\n")
endforeach()
string(FIND "${page}" "</body>" at)
if(at LESS 0)
  message(FATAL_ERROR "index.html has no </body>")
endif()
string(REPLACE "</body>" "${scripts}</body>" page "${page}")
file(WRITE "${PELKO_PAGE_OUTPUT}.new" "${page}")
file(RENAME "${PELKO_PAGE_OUTPUT}.new" "${PELKO_PAGE_OUTPUT}")
