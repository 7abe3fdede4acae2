# Fails when a source file includes from a folder above its own. The floors,
# bottom to top, are written once here; folders on one floor do not include
# each other either. Run as: cmake -DROOT=DIR -P check_layers.cmake
set(FLOORS
  "platform"
  "tables;world"
  "raycast"
  "render;control"
  "shell"
  "tools")

if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source tree to check) is required")
endif()

set(rank 0)
foreach(floor IN LISTS FLOORS)
  string(REPLACE ";" "|" folders "${floor}")
  foreach(folder IN ITEMS ${floor})
    set(RANK_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
set(TOP_RANK ${rank})

set(violations "")
foreach(floor IN LISTS FLOORS)
  foreach(folder IN ITEMS ${floor})
    file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
      file(RELATIVE_PATH shown "${ROOT}" "${source}")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" target "${line}")
        string(REGEX MATCH "^[^/]+" target_folder "${target}")
        if(target_folder STREQUAL folder)
          continue()
        endif()
        if(DEFINED RANK_${target_folder})
          set(target_rank ${RANK_${target_folder}})
        else()
          # Tests, benchmarks, fuzz targets and anything unknown sit above all floors.
          set(target_rank ${TOP_RANK})
        endif()
        if(NOT target_rank LESS RANK_${folder})
          list(APPEND violations "${shown}: includes \"${target}\" from a floor not below ${folder}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "includes that run upward or sideways:\n${text}")
endif()
message(STATUS "no include runs upward")
