# The browser build's tests: the page played in headless Chromium, frame for
# frame against the native build, the lesson and the level editor
# (tests/browser), and docs/browser.md's size table against the site. The
# engine's own tests run compiled for wasm under node from the native build
# (cmake/crossplatform.cmake).
find_program(NODE_EXECUTABLE node REQUIRED)

# The native program plays without a settings file of the user's own.
set(QVN_TEST_CONFIG_HOME ${CMAKE_CURRENT_BINARY_DIR}/config-home)
file(MAKE_DIRECTORY ${QVN_TEST_CONFIG_HOME})

# A test of the site in Chromium by tests/browser/SCRIPT against the native
# build's qvntool and data set; what follows SCRIPT goes to it as well.
function(qvn_add_browser_test name script)
  add_test(NAME ${name}
    COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/${script}
            --site ${CMAKE_BINARY_DIR}/site
            --qvntool ${QVN_NATIVE_BUILD}/qvntool
            --data ${QVN_NATIVE_BUILD}/data
            ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "XDG_CONFIG_HOME=${QVN_TEST_CONFIG_HOME}")
endfunction()

qvn_add_browser_test(Browser.PlaysFrameForFrameAsTheNativeProgram e2e.test.mjs
  --screenshots ${CMAKE_BINARY_DIR}/screenshots)
qvn_add_browser_test(Browser.LessonExplainsAsTheNativeTool learn.test.mjs)
# The level editor against the native tools: drawn by mouse, checked, saved,
# played in place and shared by links; its picture in docs/ is compared as well.
qvn_add_browser_test(Browser.EditsLevelsAsTheNativeToolsAndSharesThemByLink editor.test.mjs
  --docs ${CMAKE_SOURCE_DIR}/docs)

# docs/browser.md's table of the site's files is what this build makes.
add_test(NAME Docs.TheBrowserPageSizesAreTheBuilds
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/site-sizes.mjs
          --site ${CMAKE_BINARY_DIR}/site --check ${CMAKE_SOURCE_DIR}/docs/browser.md)
