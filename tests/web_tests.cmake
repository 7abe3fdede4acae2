# The browser build's test: the page played in headless Chromium, frame for
# frame against the native build (tests/browser). The engine's own tests run
# compiled for wasm under node from the native build (cmake/crossplatform.cmake).
find_program(NODE_EXECUTABLE node REQUIRED)

add_test(NAME Browser.PlaysFrameForFrameAsTheNativeProgram
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/e2e.test.mjs
          --site ${CMAKE_BINARY_DIR}/site
          --qvntool ${QVN_NATIVE_BUILD}/qvntool
          --data ${QVN_NATIVE_BUILD}/data
          --screenshots ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(Browser.PlaysFrameForFrameAsTheNativeProgram PROPERTIES TIMEOUT 600)

# docs/browser.md's table of the site's files is what this build makes.
add_test(NAME Docs.TheBrowserPageSizesAreTheBuilds
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/site-sizes.mjs
          --site ${CMAKE_BINARY_DIR}/site --check ${CMAKE_SOURCE_DIR}/docs/browser.md)
