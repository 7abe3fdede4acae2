# The browser build's tests: the page played in headless Chromium, frame for
# frame against the native build, the lesson and the level editor
# (tests/browser), and docs/browser.md's size table against the site. The
# engine's own tests run compiled for wasm under node from the native build
# (cmake/crossplatform.cmake).
find_program(NODE_EXECUTABLE node REQUIRED)

add_test(NAME Browser.PlaysFrameForFrameAsTheNativeProgram
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/e2e.test.mjs
          --site ${CMAKE_BINARY_DIR}/site
          --qvntool ${QVN_NATIVE_BUILD}/qvntool
          --data ${QVN_NATIVE_BUILD}/data
          --screenshots ${CMAKE_BINARY_DIR}/screenshots)
# The native program plays without a settings file of the user's own.
set(QVN_TEST_CONFIG_HOME ${CMAKE_CURRENT_BINARY_DIR}/config-home)
file(MAKE_DIRECTORY ${QVN_TEST_CONFIG_HOME})
set_tests_properties(Browser.PlaysFrameForFrameAsTheNativeProgram PROPERTIES TIMEOUT 600
  ENVIRONMENT "XDG_CONFIG_HOME=${QVN_TEST_CONFIG_HOME}")

add_test(NAME Browser.LessonExplainsAsTheNativeTool
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/learn.test.mjs
          --site ${CMAKE_BINARY_DIR}/site
          --qvntool ${QVN_NATIVE_BUILD}/qvntool
          --data ${QVN_NATIVE_BUILD}/data)
set_tests_properties(Browser.LessonExplainsAsTheNativeTool PROPERTIES TIMEOUT 600
  ENVIRONMENT "XDG_CONFIG_HOME=${QVN_TEST_CONFIG_HOME}")

# The level editor against the native tools: drawn by mouse, checked, saved,
# played in place and shared by links (tests/browser/editor.test.mjs); its
# picture in docs/ is compared as well.
add_test(NAME Browser.EditsLevelsAsTheNativeToolsAndSharesThemByLink
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/editor.test.mjs
          --site ${CMAKE_BINARY_DIR}/site
          --qvntool ${QVN_NATIVE_BUILD}/qvntool
          --data ${QVN_NATIVE_BUILD}/data
          --docs ${CMAKE_SOURCE_DIR}/docs)
set_tests_properties(Browser.EditsLevelsAsTheNativeToolsAndSharesThemByLink PROPERTIES TIMEOUT 600
  ENVIRONMENT "XDG_CONFIG_HOME=${QVN_TEST_CONFIG_HOME}")

# docs/browser.md's table of the site's files is what this build makes.
add_test(NAME Docs.TheBrowserPageSizesAreTheBuilds
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/site-sizes.mjs
          --site ${CMAKE_BINARY_DIR}/site --check ${CMAKE_SOURCE_DIR}/docs/browser.md)
