#pragma once
// A broken invariant is a crash, so the fuzzer keeps the input that shows it.
#include <cstdio>
#include <cstdlib>

#define BW_FUZZ_CHECK(cond)                                                         \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)
