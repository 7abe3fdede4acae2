# The browser build's tests: the engine's unit tests compiled by em++ and run
# under node, and the page played in headless Chromium against the native
# build (tests/browser).
find_program(NODE_EXECUTABLE node REQUIRED)
# The loader of this emscripten reads its .wasm with fetch() when there is
# one, which node has but cannot point at a file.
set(NODE_FOR_WASM ${NODE_EXECUTABLE} --no-experimental-fetch)

# GoogleTest from Debian's sources, built for wasm like the engine.
set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# The tests that need neither the tools nor files of the build or the
# source tree: files they write themselves live in the wasm's memory.
set(WASM_TEST_SOURCES
  collision_test door_table_test doors_test driver_test frame_pacer_test key_code_names_test
  key_script_test keyboard_test level_test motion_test pictures_test platform_test
  raycast_tracers_test raycast_viewcast_test render_floor_test render_walls_test tables_test)
list(TRANSFORM WASM_TEST_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
list(TRANSFORM WASM_TEST_SOURCES APPEND .cpp)
add_executable(qvn_wasm_tests ${WASM_TEST_SOURCES}
  ${CMAKE_CURRENT_SOURCE_DIR}/support/maze.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/test_data.cpp)
target_link_libraries(qvn_wasm_tests PRIVATE qvnengine gtest gtest_main)
target_include_directories(qvn_wasm_tests PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(qvn_wasm_tests PROPERTIES
  SUFFIX .js
  CROSSCOMPILING_EMULATOR "${NODE_FOR_WASM}")
target_link_options(qvn_wasm_tests PRIVATE
  -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
gtest_discover_tests(qvn_wasm_tests TEST_PREFIX wasm. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The page in a browser, frame for frame against the native program.
add_test(NAME Browser.PlaysFrameForFrameAsTheNativeProgram
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/e2e.test.mjs
          --site ${CMAKE_BINARY_DIR}/site
          --qvntool ${QVN_NATIVE_BUILD}/qvntool
          --data ${QVN_NATIVE_BUILD}/data)
set_tests_properties(Browser.PlaysFrameForFrameAsTheNativeProgram PROPERTIES TIMEOUT 600)
