#include "engine/store/BackgroundWriter.h"

#include <algorithm>
#include <utility>

namespace bw {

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
    const auto same = std::find_if(pending.begin(), pending.end(),
                                   [&](const auto& p) { return p.first == path; });
    if (same != pending.end())
      same->second = std::move(bytes);
    else
      pending.emplace_back(std::move(path), std::move(bytes));
  }
  wake.notify_one();
}

void TBackgroundWriter::Flush() {
  std::unique_lock lock(mutex);
  idle.wait(lock, [&] { return pending.empty() && !writing; });
}

void TBackgroundWriter::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [&] { return stopping || !pending.empty(); });
    if (pending.empty()) return;  // stopping, nothing left
    auto [path, bytes] = std::move(pending.front());
    pending.pop_front();
    writing = true;
    lock.unlock();
    const TWriteResult result = WriteFileAtomically(path, bytes);
    if (!result && failed) failed(path, result);
    lock.lock();
    writing = false;
    if (pending.empty()) idle.notify_all();
  }
}

}  // namespace bw
