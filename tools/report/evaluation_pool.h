// Reads many headers at once on a few threads of its own and the caller's: each thread with its
// own reading, the caller's among them. When no thread can be started (ulimit -u, a container's
// pids limit) the caller's thread reads them all.
#ifndef QUORVEL_TOOLS_EVALUATION_POOL_H
#define QUORVEL_TOOLS_EVALUATION_POOL_H

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "report/header_evaluator.h"

namespace quorvel_tool {

class EvaluationPool {
 public:
  // Starts up to `threads` - 1 threads of its own.
  EvaluationPool(const Candidates& candidates, std::size_t threads);
  ~EvaluationPool();
  EvaluationPool(const EvaluationPool&) = delete;
  EvaluationPool& operator=(const EvaluationPool&) = delete;

  // Starts reading `headers[i]` into `results[i]` for every i on the pool's threads, and
  // returns; the two must stay as they are until wait() returns. One round at a time.
  void submit(const std::vector<std::string_view>& headers, std::vector<Evaluation>& results);
  // Reads with the pool's threads what is left of the round, and returns once all is read.
  // Throws what a reading threw. Without a round, returns at once.
  void wait();
  // Both: reads them all.
  void readAll(const std::vector<std::string_view>& headers, std::vector<Evaluation>& results) {
    submit(headers, results);
    wait();
  }

  // The threads that read: the pool's own and the caller's.
  std::size_t threads() const { return workers_.size() + 1; }

 private:
  void work(HeaderReading& reading);
  // Reads chunks of the current round until none is left.
  void take(HeaderReading& reading);

  std::vector<std::unique_ptr<HeaderReading>> readings_;  // the caller's first
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::vector<std::string_view>* headers_ = nullptr;
  std::vector<Evaluation>* results_ = nullptr;
  std::size_t next_ = 0;   // the first header not yet taken this round
  std::size_t read_ = 0;   // headers read this round
  std::size_t round_ = 0;  // counts the rounds, for the workers to see a new one
  bool stopping_ = false;
  std::exception_ptr failure_;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_EVALUATION_POOL_H
