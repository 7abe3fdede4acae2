# The engine and the rules every build of it follows, shared by the native
# build and the cross builds of tests/cross, so that the two cannot drift.
set(QVN_VERSION 1.0.0)

# C++20 without extensions, RelWithDebInfo unless another build type is
# asked for. Frames must be bit-exact: no fused multiply-add, no fast-math, no
# host-specific code.
macro(qvn_engine_compile_rules)
  set(CMAKE_CXX_STANDARD 20)
  set(CMAKE_CXX_STANDARD_REQUIRED ON)
  set(CMAKE_CXX_EXTENSIONS OFF)
  if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo)
  endif()
  add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 misreads its own std::string and std::vector code once inlined at
    # -O2 and -O3 (GCC bugs 105329, 105651, 106199): offsets past the end and
    # overlaps that no path reaches. Later versions and clang keep these on.
    add_compile_options(-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  if(EMSCRIPTEN)
    # The program stops through exceptions; this toolchain needs them enabled
    # in both steps, and its wasm exceptions do not survive ASYNCIFY.
    add_compile_options(-fexceptions)
    add_link_options(-fexceptions)
    # The engine's vector paths as wasm SIMD128, which node and every current
    # browser run; QVN_PORTABLE still leaves them out.
    add_compile_options(-msimd128)
    # Float to integer conversions that saturate rather than trap, one
    # instruction each instead of a range test and a branch around it.
    add_compile_options(-mnontrapping-fptoint)
    # emcc's JavaScript optimizer (at -O1 and above) finds its node modules
    # only where Debian puts them.
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  endif()
endmacro()

# The engine: every subsystem in one static library. It needs nothing but the
# C++ library, reaches the machine only through platform/platform.h and never
# sees SDL.
function(qvn_add_engine root)
  file(GLOB sources CONFIGURE_DEPENDS
    ${root}/draw/*.cpp ${root}/text/*.cpp ${root}/png/*.cpp ${root}/platform/*.cpp ${root}/tables/*.cpp
    ${root}/world/*.cpp ${root}/raycast/*.cpp ${root}/render/*.cpp ${root}/control/*.cpp
    ${root}/shell/*.cpp)
  add_library(qvnengine STATIC ${sources})
  target_include_directories(qvnengine PUBLIC ${root})
  target_compile_definitions(qvnengine PRIVATE QVN_VERSION="${QVN_VERSION}")
endfunction()
