# The test sources that need nothing but the engine: no tools, no fuzz
# support, no window, no program run as a child process, no SDL. Builds for
# other machines run these.
function(qvn_engine_test_sources source_dir out)
  file(GLOB candidates CONFIGURE_DEPENDS ${source_dir}/tests/*_test.cpp)
  set(result "")
  foreach(file IN LISTS candidates)
    file(READ ${file} text)
    if(NOT text MATCHES "#include \"(tools/|fuzz/|platform/window/|tests/support/(run_tool|play_run))"
       AND NOT text MATCHES "#include <SDL"
       AND NOT text MATCHES "QVNTOOL_PATH|QVNTUT8_PATH|QVN_SOURCE_DIR|QVN_BINARY_DIR")
      list(APPEND result ${file})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
