#pragma once
// Every thread of the sim is named "sim-…", so that a process hosting it (a
// test or a benchmark) can tell its own CPU time from the sim's, and `top -H`
// shows which is which.
#include <pthread.h>

namespace bw::sim {

// `name` is at most 15 bytes (the kernel's limit).
inline void NameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace bw::sim
