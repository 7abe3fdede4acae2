# cmake -DWINESERVER=PROGRAM -DWINE=PROGRAM -DPREFIX=DIR [-DSTOP=ON] -P wine_server.cmake
# Starts a wine server that stays 30 seconds past its last program and sets up
# the prefix DIR, so that every Windows test program then starts in a tenth
# of a second instead of a few; with STOP, ends that server.
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
# Into a file, not a pipe: the server outlives this script.
set(log "${PREFIX}.log")
if(STOP)
  execute_process(COMMAND "${WINESERVER}" -k OUTPUT_FILE "${log}" ERROR_FILE "${log}")
  return()
endif()
file(MAKE_DIRECTORY "${PREFIX}")
# A server left from an earlier run (stopped early, or a repeated run) would
# refuse the new one; it holds nothing worth keeping.
execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND "${WINESERVER}" -p30 OUTPUT_FILE "${log}" ERROR_FILE "${log}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${WINESERVER} -p30 failed (${result}); see ${log}")
endif()
execute_process(COMMAND "${WINE}" wineboot -i OUTPUT_FILE "${log}" ERROR_FILE "${log}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot failed (${result}); see ${log}")
endif()
