# The browser build's test: the page played in headless Chromium, frame for
# frame against the native build (tests/browser). The engine's own tests run
# compiled for wasm under node from the native build (cmake/crossplatform.cmake).
find_program(NODE_EXECUTABLE node REQUIRED)

add_test(NAME Browser.PlaysFrameForFrameAsTheNativeProgram
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/e2e.test.mjs
          --site ${CMAKE_BINARY_DIR}/site
          --qvntool ${QVN_NATIVE_BUILD}/qvntool
          --data ${QVN_NATIVE_BUILD}/data)
set_tests_properties(Browser.PlaysFrameForFrameAsTheNativeProgram PROPERTIES TIMEOUT 600)

add_test(NAME Browser.LessonExplainsAsTheNativeTool
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/learn.test.mjs
          --site ${CMAKE_BINARY_DIR}/site
          --qvntool ${QVN_NATIVE_BUILD}/qvntool
          --data ${QVN_NATIVE_BUILD}/data)
set_tests_properties(Browser.LessonExplainsAsTheNativeTool PROPERTIES TIMEOUT 600)
