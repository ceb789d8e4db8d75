#include "report/evaluation_pool.h"

#include <algorithm>
#include <system_error>

namespace quorvel_tool {
namespace {

// Headers a thread takes at a time: few enough to share a batch out evenly, enough that the
// lock is rarely taken.
constexpr std::size_t kChunk = 16;

}  // namespace

EvaluationPool::EvaluationPool(const Candidates& candidates, std::size_t threads) {
  threads = std::max<std::size_t>(threads, 1);
  for (std::size_t i = 0; i < threads; ++i) {
    readings_.push_back(std::make_unique<HeaderReading>(candidates));
  }
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      HeaderReading& reading = *readings_[i];
      workers_.emplace_back([this, &reading] { work(reading); });
    } catch (const std::system_error&) {
      // A limit on threads: those started read, with the caller's.
      break;
    }
  }
}

EvaluationPool::~EvaluationPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void EvaluationPool::take(HeaderReading& reading) {
  for (;;) {
    std::size_t begin = 0;
    std::size_t end = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (headers_ == nullptr || next_ >= headers_->size()) return;
      begin = next_;
      end = std::min(headers_->size(), begin + kChunk);
      next_ = end;
    }
    try {
      for (std::size_t i = begin; i < end; ++i) reading.read((*headers_)[i], (*results_)[i]);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      // What no thread has taken yet is given up, and counts as done.
      read_ += headers_->size() - next_;
      next_ = headers_->size();
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      read_ += end - begin;
      if (read_ == headers_->size()) done_.notify_all();
    }
  }
}

void EvaluationPool::work(HeaderReading& reading) {
  std::size_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
    }
    take(reading);
  }
}

void EvaluationPool::submit(const std::vector<std::string_view>& headers,
                            std::vector<Evaluation>& results) {
  if (results.size() < headers.size()) results.resize(headers.size());
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    headers_ = &headers;
    results_ = &results;
    next_ = 0;
    read_ = 0;
    failure_ = nullptr;
    ++round_;
  }
  // A few headers are read sooner by the caller than threads are woken.
  if (!workers_.empty() && headers.size() > kChunk) wake_.notify_all();
}

void EvaluationPool::wait() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (headers_ == nullptr) return;
  }
  take(*readings_.front());
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return read_ == headers_->size(); });
  // A thread woken late finds no round to take part in.
  headers_ = nullptr;
  results_ = nullptr;
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace quorvel_tool
