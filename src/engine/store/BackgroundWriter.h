#pragma once
// Files replaced atomically on a thread of their own, so that the main
// thread hands the bytes over and goes on: a list file written after every
// change must not hold up the bid that caused it. One file at a time, in
// the order handed over; bytes still waiting for a path are replaced by
// newer ones for it, never written out of order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ground/FileBytes.h"

namespace bw {

class TBackgroundWriter final {
public:
  // `failed` runs on the writer's thread for each write that did not land.
  explicit TBackgroundWriter(std::function<void(const std::string& path, TWriteResult)> failed);
  // Writes what was handed over, then ends.
  ~TBackgroundWriter();
  TBackgroundWriter(const TBackgroundWriter&) = delete;
  TBackgroundWriter& operator=(const TBackgroundWriter&) = delete;

  void Write(std::string path, std::string bytes);
  // Returns once everything handed over before is on disk (or failed).
  void Flush();

private:
  void Run();

  std::function<void(const std::string&, TWriteResult)> failed;
  std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<std::pair<std::string, std::string>> pending;
  bool writing = false;
  bool stopping = false;
  std::thread worker;
};

}  // namespace bw
