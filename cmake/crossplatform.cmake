# The same output on every platform: the crosscheck program prints all tables,
# a set of frames, a scripted run's trace, frame-rate lines and the engine's
# sines and cosines; every other build's output is compared with the native
# one, byte for byte, and the first difference is named.
#
# Another build joins the comparison with one call:
#   qvn_add_crosscheck_producer(NAME COMMAND...)
# where COMMAND runs that build's crosscheck and prints its text on standard
# output (an emulator or runtime in front of the program, as needed). It adds
# the test crosscheck.NAME, which writes crosscheck/NAME.txt in the build tree
# and compares it with crosscheck/native.txt.

# Natively it takes the tests' data sets as the test program builds them, and
# the trace and key scripts from the tools' formats.
add_executable(qvn_crosscheck ${CMAKE_SOURCE_DIR}/tests/cross/crosscheck.cpp)
target_link_libraries(qvn_crosscheck PRIVATE qvntestdata qvncontent)
add_executable(qvn_crosscheck_compare ${CMAKE_SOURCE_DIR}/tests/cross/crosscheck_compare.cpp)

set(QVN_CROSSCHECK_DIR ${CMAKE_BINARY_DIR}/crosscheck)
set(QVN_RUN_TO_FILE ${CMAKE_SOURCE_DIR}/cmake/run_to_file.cmake)

add_test(NAME crosscheck.native
  COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:qvn_crosscheck>
          -DOUTPUT=${QVN_CROSSCHECK_DIR}/native.txt -P ${QVN_RUN_TO_FILE})
set_tests_properties(crosscheck.native PROPERTIES FIXTURES_SETUP crosscheck_native)

function(qvn_add_crosscheck_producer name)
  string(REPLACE ";" "|" command "${ARGN}")
  add_test(NAME crosscheck.${name}
    COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${command}" -DOUTPUT=${QVN_CROSSCHECK_DIR}/${name}.txt
            -DCOMPARE=$<TARGET_FILE:qvn_crosscheck_compare>
            -DREFERENCE=${QVN_CROSSCHECK_DIR}/native.txt -DLABEL=${name}
            -P ${QVN_RUN_TO_FILE})
  set_tests_properties(crosscheck.${name} PROPERTIES FIXTURES_REQUIRED crosscheck_native
                       LABELS crossplatform)
endfunction()

if(NOT QVN_CROSS)
  return()
endif()

# A build of tests/cross for another machine, configured once as an external
# project of this one; the target `cross` builds them all, side by side, and
# nothing else builds them:
#   qvn_add_cross_build(NAME TOOLCHAIN FILE [RUNNER COMMAND...] [SUFFIX .js]
#                       [FIXTURES NAME...] [CMAKE_ARGS ...])
# With a RUNNER (emulator or runtime that runs the target's programs here)
# each group of engine-only tests becomes the test NAME.GROUP and the
# crosscheck output joins the comparison; without one the build alone is the
# check. FIXTURES are CTest fixtures those tests need. Their tests first bring
# the builds up to date (the fixture cross_build), so they never run a stale one.
include(ExternalProject)
include(${CMAKE_SOURCE_DIR}/cmake/engine_tests.cmake)
cmake_host_system_information(RESULT QVN_HOST_CORES QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR QVN_CROSS_JOBS_DEFAULT "(${QVN_HOST_CORES} + 1) / 2")
set(QVN_CROSS_JOBS ${QVN_CROSS_JOBS_DEFAULT} CACHE STRING "Parallel jobs of each cross build")

add_custom_target(cross)
add_test(NAME cross.build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target cross)
set_tests_properties(cross.build PROPERTIES FIXTURES_SETUP cross_build LABELS crossplatform TIMEOUT 1800)

function(qvn_add_cross_build name)
  cmake_parse_arguments(PARSE_ARGV 1 cross "" "TOOLCHAIN;SUFFIX" "RUNNER;CMAKE_ARGS;FIXTURES")
  set(dir ${CMAKE_BINARY_DIR}/cross-${name})
  ExternalProject_Add(cross-${name}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/cross
    BINARY_DIR ${dir}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${cross_TOOLCHAIN} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               ${cross_CMAKE_ARGS}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} --parallel ${QVN_CROSS_JOBS}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    EXCLUDE_FROM_ALL ON)
  add_dependencies(cross cross-${name})
  if(NOT cross_RUNNER)
    return()
  endif()
  foreach(group IN LISTS QVN_ENGINE_TEST_GROUPS)
    add_test(NAME ${name}.${group}_tests
             COMMAND ${cross_RUNNER} ${dir}/engine_tests/${group}_tests${cross_SUFFIX})
    set_tests_properties(${name}.${group}_tests PROPERTIES LABELS crossplatform
                         FIXTURES_REQUIRED "cross_build;${cross_FIXTURES}")
  endforeach()
  qvn_add_crosscheck_producer(${name} ${cross_RUNNER} ${dir}/qvn_crosscheck${cross_SUFFIX})
  set_property(TEST crosscheck.${name} APPEND PROPERTY FIXTURES_REQUIRED cross_build ${cross_FIXTURES})
endfunction()

# 64-bit ARM Linux under qemu-user, where Debian's cross compiler and qemu are
# installed (scripts/setup installs both).
find_program(QVN_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(QVN_QEMU_AARCH64 qemu-aarch64)
option(QVN_CROSS_AARCH64 "Build and test the engine for aarch64 under qemu-user" ON)
if(QVN_CROSS_AARCH64 AND QVN_AARCH64_CXX AND QVN_QEMU_AARCH64)
  qvn_add_cross_build(aarch64
    TOOLCHAIN ${CMAKE_SOURCE_DIR}/cmake/toolchains/aarch64-linux-gnu.cmake
    RUNNER ${QVN_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
elseif(QVN_CROSS_AARCH64)
  message(WARNING "aarch64 build left out: aarch64-linux-gnu-g++ or qemu-aarch64 missing (scripts/setup)")
endif()

# 64-bit Windows with mingw-w64, its programs run under wine (both from
# scripts/setup). Without wine the build alone is the check.
find_program(QVN_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(QVN_WINE64 NAMES wine64 PATHS /usr/lib/wine)
find_program(QVN_WINESERVER64 NAMES wineserver64 wineserver PATHS /usr/lib/wine)
option(QVN_CROSS_WINDOWS "Build the engine for Windows with mingw-w64 and test it under wine" ON)
if(QVN_CROSS_WINDOWS AND QVN_MINGW_CXX)
  set(windows_toolchain ${CMAKE_SOURCE_DIR}/cmake/toolchains/x86_64-w64-mingw32.cmake)
  if(QVN_WINE64 AND QVN_WINESERVER64)
    set(prefix ${CMAKE_BINARY_DIR}/wine-prefix)
    set(server_args -DWINESERVER=${QVN_WINESERVER64} -DWINE=${QVN_WINE64} -DPREFIX=${prefix}
                    -P ${CMAKE_SOURCE_DIR}/cmake/wine_server.cmake)
    add_test(NAME windows.wine-start COMMAND ${CMAKE_COMMAND} ${server_args})
    add_test(NAME windows.wine-stop COMMAND ${CMAKE_COMMAND} -DSTOP=ON ${server_args})
    set_tests_properties(windows.wine-start PROPERTIES FIXTURES_SETUP wine)
    set_tests_properties(windows.wine-stop PROPERTIES FIXTURES_CLEANUP wine)
    qvn_add_cross_build(windows TOOLCHAIN ${windows_toolchain} SUFFIX .exe FIXTURES wine
      RUNNER ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix} WINEDEBUG=-all ${QVN_WINE64})
  else()
    message(STATUS "Windows build without wine: compiled, not run")
    qvn_add_cross_build(windows TOOLCHAIN ${windows_toolchain})
  endif()
elseif(QVN_CROSS_WINDOWS)
  message(WARNING "Windows build left out: x86_64-w64-mingw32-g++-posix missing (scripts/setup)")
endif()

# WebAssembly with Debian's emscripten, its programs run under node, whose
# fetch() this emscripten's loader would take for the way to read its .wasm.
find_program(QVN_EMCC emcc)
find_program(QVN_NODE node)
option(QVN_CROSS_WASM "Build the engine for WebAssembly with emscripten and test it under node" ON)
if(QVN_CROSS_WASM AND QVN_EMCC AND QVN_NODE)
  get_filename_component(emscripten_dir ${QVN_EMCC} REALPATH)
  get_filename_component(emscripten_dir ${emscripten_dir} DIRECTORY)
  qvn_add_cross_build(wasm
    TOOLCHAIN ${emscripten_dir}/cmake/Modules/Platform/Emscripten.cmake SUFFIX .js
    RUNNER ${QVN_NODE} --no-experimental-fetch)
elseif(QVN_CROSS_WASM)
  message(WARNING "WebAssembly build left out: emcc or node missing (scripts/setup)")
endif()
