/*
 * Callers queue jobs under one mutex, and a worker thread takes them from the front and does the
 * file work with the mutex released. `wake` tells the worker of a job or the stop, `idle` tells
 * Flush that the queue has run dry.
 */
#include "engine/store/BackgroundWriter.h"

#include <algorithm>
#include <utility>

namespace bw {

// The thread starts in this initializer list, so `worker` must stay the last member declared: Run
// uses the others at once.
TBackgroundWriter::TBackgroundWriter(std::function<void(const std::string&, TWriteResult)> failed)
    : failed(std::move(failed)), worker([this] { Run(); }) {}

TBackgroundWriter::~TBackgroundWriter() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  worker.join();
}

void TBackgroundWriter::Write(std::string path, std::string bytes) {
  {
    std::lock_guard lock(mutex);
    // A job being written has already left `pending`, so newer bytes for its path queue behind it.
    // With A, B waiting, a new A takes the old A's place, ahead of B.
    const auto same = std::find_if(pending.begin(), pending.end(),
                                   [&](const TJob& p) { return !p.append && p.path == path; });
    if (same != pending.end())
      same->bytes = std::move(bytes);
    else
      pending.push_back({std::move(path), std::move(bytes), false, 0, {}, {}});
  }
  wake.notify_one();
}

void TBackgroundWriter::Append(std::string path, std::string bytes, std::size_t rotateAt,
                               std::string oldPath, std::string header) {
  {
    std::lock_guard lock(mutex);
    pending.push_back(
        {std::move(path), std::move(bytes), true, rotateAt, std::move(oldPath), std::move(header)});
  }
  wake.notify_one();
}

void TBackgroundWriter::Flush() {
  std::unique_lock lock(mutex);
  // An empty queue is not enough: the last job is popped before its bytes are written.
  idle.wait(lock, [&] { return pending.empty() && !writing; });
}

void TBackgroundWriter::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [&] { return stopping || !pending.empty(); });
    if (pending.empty()) return;  // stopping, nothing left
    TJob job = std::move(pending.front());
    pending.pop_front();
    writing = true;
    // `failed` also runs unlocked, so it may queue a job, but calling Flush there would wait
    // forever, as `writing` is still true.
    lock.unlock();
    const TWriteResult result =
        job.append ? AppendToFile(job.path, job.bytes, job.rotateAt, job.oldPath, job.header)
                   : WriteFileAtomically(job.path, job.bytes);
    if (!result && failed) failed(job.path, result);
    lock.lock();
    writing = false;
    if (pending.empty()) idle.notify_all();
  }
}

}  // namespace bw
