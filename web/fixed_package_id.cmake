# Run after a link that preloads the data set: the packager names each build's
# package by a random id, so the same sources gave a different script every
# time. The id is only a name for the browser's cache of the package; made
# from the package's own bytes, one tree builds to one site, byte for byte.
# cmake -DSCRIPT=site/x.js -DPACKAGE=site/x.data -P fixed_package_id.cmake
file(SHA256 "${PACKAGE}" digest)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5" id "${digest}")
file(READ "${SCRIPT}" text)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${id}\"" fixed "${text}")
if(fixed STREQUAL text AND NOT text MATCHES "\"package_uuid\":\"${id}\"")
  message(FATAL_ERROR "${SCRIPT} names no package id to fix")
endif()
if(NOT fixed STREQUAL text)
  file(WRITE "${SCRIPT}" "${fixed}")
endif()
