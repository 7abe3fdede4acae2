# `make run` builds the programs and the data set it plays, and nothing of the
# tests, fuzz targets or benchmarks: the targets its cmake --build asks for
# are traced to every command Ninja would run for them from scratch.
# A build without the window has no qvntut8 to build.
#   cmake -DSOURCE=... -DBINARY=... -DMAKE=... -DWINDOW=ON|OFF -P run_builds_only_the_programs.cmake
execute_process(COMMAND ${MAKE} -n -s -C ${SOURCE} run BUILD=${BINARY}
  OUTPUT_VARIABLE plan RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make -n run failed:\n${plan}")
endif()
string(REGEX MATCH "cmake --build [^\n]* --target ([^\n]*)" build_line "${plan}")
if(NOT build_line)
  message(FATAL_ERROR "make run builds no named targets:\n${plan}")
endif()
separate_arguments(targets UNIX_COMMAND "${CMAKE_MATCH_1}")
execute_process(COMMAND ninja -C ${BINARY} -t commands ${targets}
  OUTPUT_VARIABLE commands RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ninja does not know the targets ${targets}")
endif()
set(wanted_commands "tools/qvntool/qvntool.cpp" " assets " " icon ")
if(WINDOW)
  list(APPEND wanted_commands "shell/programs/window_main.cpp")
endif()
foreach(wanted IN LISTS wanted_commands)
  string(FIND "${commands}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "make run (${targets}) does not build ${wanted}")
  endif()
endforeach()
foreach(unwanted "/tests/" "/fuzz/" "/bench/" "gtest" "benchmark")
  string(FIND "${commands}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${commands}" ${at} 200 context)
    message(FATAL_ERROR "make run (${targets}) builds ${unwanted}: ...${context}")
  endif()
endforeach()
message(STATUS "make run builds ${targets} and nothing else")
