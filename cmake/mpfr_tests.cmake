# MPFR, the reference the tests hold the engine's sine and cosine against.
# Only the native test program links it.
find_path(MPFR_INCLUDE_DIR mpfr.h)
find_library(MPFR_LIBRARY mpfr)
find_library(GMP_LIBRARY gmp)
if(NOT MPFR_INCLUDE_DIR OR NOT MPFR_LIBRARY OR NOT GMP_LIBRARY)
  message(FATAL_ERROR "MPFR not found (Debian: libmpfr-dev; scripts/setup installs it)")
endif()
target_include_directories(qvn_tests PRIVATE ${MPFR_INCLUDE_DIR})
target_link_libraries(qvn_tests PRIVATE ${MPFR_LIBRARY} ${GMP_LIBRARY})
target_compile_definitions(qvn_tests PRIVATE QVN_HAVE_MPFR)
