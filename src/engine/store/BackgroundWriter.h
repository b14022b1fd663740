#pragma once
// Files replaced atomically on a thread of their own, so that the main
// thread hands the bytes over and goes on: a list file written after every
// change must not hold up the bid that caused it. One file at a time, in
// the order handed over; bytes still waiting for a path are replaced by
// newer ones for it, never written out of order. Appends (a record that only
// grows) are never merged: each lands, in its turn.
#include <condition_variable>
#include <cstddef>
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
  // AppendToFile (FileBytes.h) on the writer's thread.
  void Append(std::string path, std::string bytes, std::size_t rotateAt, std::string oldPath,
              std::string header);
  // Returns once everything handed over before is on disk (or failed).
  void Flush();

private:
  void Run();

  std::function<void(const std::string&, TWriteResult)> failed;
  std::mutex mutex;
  std::condition_variable wake, idle;
  struct TJob {
    std::string path, bytes;
    bool append = false;
    std::size_t rotateAt = 0;
    std::string oldPath, header;
  };
  std::deque<TJob> pending;
  bool writing = false;
  bool stopping = false;
  std::thread worker;
};

}  // namespace bw
