// Whether the engine's SSE2 paths are built: only on x86 itself, where every
// x86-64 has SSE2. A compiler that maps the intrinsics onto another machine
// (wasm) takes the portable paths, as does a build with QVN_PORTABLE; wasm
// with SIMD128 has paths of its own (QVN_SIMD128).
#pragma once

#if ((defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))) || defined(_M_X64)) && \
    !defined(QVN_PORTABLE)
#define QVN_SSE2 1
#include <emmintrin.h>
#else
#define QVN_SSE2 0
#endif

#if defined(__wasm_simd128__) && !defined(QVN_PORTABLE)
#define QVN_SIMD128 1
#include <wasm_simd128.h>
#else
#define QVN_SIMD128 0
#endif
