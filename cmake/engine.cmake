# The engine and the rules every build of it follows, shared by the native
# build and the cross builds of tests/cross, so that the two cannot drift.
set(QVN_VERSION 1.0.0)

# Frames must be bit-exact: no fused multiply-add, no fast-math, no host-specific code.
macro(qvn_engine_compile_rules)
  add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
endmacro()

# The engine: every subsystem in one static library. It needs nothing but the
# C++ library, reaches the machine only through platform/platform.h and never
# sees SDL.
function(qvn_add_engine root)
  file(GLOB sources CONFIGURE_DEPENDS
    ${root}/platform/*.cpp ${root}/tables/*.cpp ${root}/world/*.cpp ${root}/raycast/*.cpp
    ${root}/render/*.cpp ${root}/control/*.cpp ${root}/shell/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/shell/(web_)?main\\.cpp$")
  add_library(qvnengine STATIC ${sources})
  target_include_directories(qvnengine PUBLIC ${root})
  target_compile_definitions(qvnengine PRIVATE QVN_VERSION="${QVN_VERSION}")
endfunction()
