# Fails when a source file includes from a room above its own. The floors,
# bottom to top, are written once here; rooms on one floor do not include each
# other either. A room is a folder, or a folder inside tools/: a file belongs to
# the longest room its path starts with. Run as: cmake -DROOT=DIR -P check_layers.cmake
set(FLOORS
  "draw;text;png"
  "platform"
  "tables;world"
  "raycast"
  "render;control"
  "shell"
  "tools/formats"
  "tools/art"
  "tools/checks"
  "tools/frames"
  "tools/pictures"
  "tools/explain"
  "tools/commands;tools/lesson"
  "tools/qvntool")

if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source tree to check) is required")
endif()

set(rank 0)
set(ROOMS "")
foreach(floor IN LISTS FLOORS)
  string(REPLACE ";" "|" folders "${floor}")
  foreach(folder IN ITEMS ${floor})
    set(RANK_${folder} ${rank})
    list(APPEND ROOMS ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
set(TOP_RANK ${rank})

# The room of a path relative to the root: the longest room it starts with, or
# nothing (tests, benchmarks, fuzz targets and anything unknown sit above all floors).
function(room_of path out)
  set(found "")
  foreach(room IN LISTS ROOMS)
    string(LENGTH "${room}" length)
    string(SUBSTRING "${path}/" 0 ${length} head)
    string(SUBSTRING "${path}/" ${length} 1 next)
    string(LENGTH "${found}" found_length)
    if(head STREQUAL room AND next STREQUAL "/" AND length GREATER found_length)
      set(found ${room})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(violations "")
foreach(room IN LISTS ROOMS)
  file(GLOB_RECURSE sources "${ROOT}/${room}/*.h" "${ROOT}/${room}/*.cpp")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${ROOT}" "${source}")
    # A file in a room inside this one is that room's.
    room_of("${shown}" own)
    if(NOT own STREQUAL room)
      continue()
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" target "${line}")
      room_of("${target}" target_room)
      if(target_room STREQUAL room)
        continue()
      endif()
      if(target_room)
        set(target_rank ${RANK_${target_room}})
      else()
        set(target_rank ${TOP_RANK})
      endif()
      if(NOT target_rank LESS RANK_${room})
        list(APPEND violations "${shown}: includes \"${target}\" from a floor not below ${room}/")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every source of tools/ stands in one of its rooms.
file(GLOB strays "${ROOT}/tools/*.h" "${ROOT}/tools/*.cpp")
foreach(source IN LISTS strays)
  file(RELATIVE_PATH shown "${ROOT}" "${source}")
  list(APPEND violations "${shown}: stands in tools/ outside its rooms")
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "includes that run upward or sideways:\n${text}")
endif()
message(STATUS "no include runs upward")
