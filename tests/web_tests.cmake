# The browser build's tests: the page played in headless Chromium, frame for
# frame against the native build, and the level editor (tests/browser). The
# engine's own tests run compiled for wasm under node from the native build
# (cmake/crossplatform.cmake).
find_program(NODE_EXECUTABLE node REQUIRED)

add_test(NAME Browser.PlaysFrameForFrameAsTheNativeProgram
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/e2e.test.mjs
          --site ${CMAKE_BINARY_DIR}/site
          --qvntool ${QVN_NATIVE_BUILD}/qvntool
          --data ${QVN_NATIVE_BUILD}/data)
set_tests_properties(Browser.PlaysFrameForFrameAsTheNativeProgram PROPERTIES TIMEOUT 600)

# The level editor against the native tools: drawn by mouse, checked, saved,
# played in place and shared by links (tests/browser/editor.test.mjs); its
# picture in docs/ is compared as well.
add_test(NAME Browser.EditsLevelsAsTheNativeToolsAndSharesThemByLink
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/editor.test.mjs
          --site ${CMAKE_BINARY_DIR}/site
          --qvntool ${QVN_NATIVE_BUILD}/qvntool
          --data ${QVN_NATIVE_BUILD}/data
          --docs ${CMAKE_SOURCE_DIR}/docs)
set_tests_properties(Browser.EditsLevelsAsTheNativeToolsAndSharesThemByLink PROPERTIES TIMEOUT 600)
