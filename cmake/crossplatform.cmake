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

set(QVN_CROSSCHECK_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/cross/crosscheck.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/maze.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/test_data.cpp
  ${CMAKE_SOURCE_DIR}/tools/trace.cpp)

add_executable(qvn_crosscheck ${QVN_CROSSCHECK_SOURCES})
target_link_libraries(qvn_crosscheck PRIVATE qvnengine)
add_executable(qvn_crosscheck_compare ${CMAKE_SOURCE_DIR}/tests/cross/crosscheck_compare.cpp)

set(QVN_CROSSCHECK_DIR ${CMAKE_BINARY_DIR}/crosscheck)
set(QVN_RUN_TO_FILE ${CMAKE_SOURCE_DIR}/cmake/run_to_file.cmake)

add_test(NAME crosscheck.native
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${QVN_CROSSCHECK_DIR}/native.txt
          -P ${QVN_RUN_TO_FILE} -- $<TARGET_FILE:qvn_crosscheck>)
set_tests_properties(crosscheck.native PROPERTIES FIXTURES_SETUP crosscheck_native)

function(qvn_add_crosscheck_producer name)
  add_test(NAME crosscheck.${name}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${QVN_CROSSCHECK_DIR}/${name}.txt
            -DCOMPARE=$<TARGET_FILE:qvn_crosscheck_compare>
            -DREFERENCE=${QVN_CROSSCHECK_DIR}/native.txt -DLABEL=${name}
            -P ${QVN_RUN_TO_FILE} -- ${ARGN})
  set_tests_properties(crosscheck.${name} PROPERTIES FIXTURES_REQUIRED crosscheck_native
                       LABELS crossplatform)
endfunction()
