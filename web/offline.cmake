# The site installable and playable offline: its manifest with the program's
# icon (drawn by the native qvntool from the data set), the script that
# registers the service worker, and the service worker itself with the list of
# every file in site/. That list is made last, once every other target of
# this folder has made its files, so a page added to the site joins it
# without a word here.
set(OFFLINE_FILES manifest.webmanifest offline.js)
list(TRANSFORM OFFLINE_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE OFFLINE_SOURCES)
list(TRANSFORM OFFLINE_FILES PREPEND ${SITE_DIR}/ OUTPUT_VARIABLE OFFLINE_OUTPUTS)
add_custom_command(OUTPUT ${OFFLINE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E copy ${OFFLINE_SOURCES} ${SITE_DIR}
  DEPENDS ${OFFLINE_SOURCES}
  VERBATIM)
# The sizes an installed app's icons need at least.
foreach(size 192 512)
  add_custom_command(OUTPUT ${SITE_DIR}/icon-${size}.png
    COMMAND ${QVN_NATIVE_BUILD}/qvntool icon --size ${size} -o ${SITE_DIR}/icon-${size}.png
    DEPENDS ${QVN_NATIVE_BUILD}/qvntool ${NATIVE_DATA_FILES}
    WORKING_DIRECTORY ${QVN_NATIVE_DATA}
    VERBATIM)
  list(APPEND OFFLINE_OUTPUTS ${SITE_DIR}/icon-${size}.png)
endforeach()

find_program(NODE_EXECUTABLE node REQUIRED)
# Run at every build; sw.js is rewritten only when the site has changed.
add_custom_target(offline ALL
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/offline-list.mjs ${SITE_DIR}
  DEPENDS ${OFFLINE_OUTPUTS}
  BYPRODUCTS ${SITE_DIR}/sw.js
  COMMENT "Listing the site's files for the service worker"
  VERBATIM)
function(qvn_list_the_site_last)
  get_property(targets DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  list(REMOVE_ITEM targets offline)
  add_dependencies(offline ${targets})
endfunction()
cmake_language(DEFER CALL qvn_list_the_site_last)
