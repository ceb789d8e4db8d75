/*
 * Counts log lines by outcome class, with two batches taking turns. add() copies each line into
 * the batch being filled; dispatch() looks its headers up and hands the unknown ones to the pool.
 * Meanwhile settle() runs on the calling thread for the batch before: it enters what was read in
 * the tables, then counts or refuses the lines in input order. So a line's fate is known only once
 * its batch is settled, and finish() has to settle what is left. Cached headers and batches refer
 * to classes and refusals by number, so the tables are emptied only when no batch holds such
 * numbers.
 */
#include "report/request_tally.h"

#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

bool isBlankText(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// The reasons of refused headers kept for their repeats, at most: beyond, a refused header is
// read again each time it comes.
constexpr std::size_t kRefusalBytes = std::size_t{1} << 20;

}  // namespace

RequestTally::RequestTally(HeaderEvaluator& evaluator, EvaluationPool& pool, ClassSink sink,
                           bool strict, LogFormatOptions format)
    : evaluator_(evaluator),
      pool_(pool),
      sink_(std::move(sink)),
      strict_(strict),
      reader_(std::move(format)) {}

void RequestTally::beginInput(const std::string& name) { inputs_.push_back({name, 0, 0, 0, 0}); }

void RequestTally::tooMany(const Pending& pending) const {
  throw InputError(quoted(inputs_[pending.input].name) + " line " + std::to_string(pending.number) +
                   ": the requests add up to more than " + std::to_string(maxRequests_) +
                   ", the most the report counts");
}

RequestTally::~RequestTally() {
  if (reading_ == nullptr) return;
  try {
    // The pool's threads read headers through views into batches_, so the batches must not be
    // destroyed before they are done.
    pool_.wait();
  } catch (...) {
    // The report is ending on another error already.
  }
}

void RequestTally::refuse(const Batch& batch, const Pending& pending, const std::string& reason) {
  InputFigures& input = inputs_[pending.input];
  if (strict_) {
    throw InputError(quoted(input.name) + " line " + std::to_string(pending.number) + ": " +
                     reason);
  }
  // Subtracting keeps the check from overflowing, as the total stays within the bound: with a
  // bound of 10 and 7 refused, a line of 4 fails because 4 > 3, while one of 3 fits.
  if (pending.requests > maxRequests_ - totals_.refusedRequests) tooMany(pending);
  ++totals_.refusedLines;
  ++input.refusedLines;
  totals_.refusedRequests += pending.requests;
  input.refusedRequests += pending.requests;
  // The look is taken from the whole line, not its header; a line that was too long left no text
  // in the batch and is judged as an empty one.
  ++refusedLooks_[static_cast<std::size_t>(
      lookOf(batch.textAt(pending.lineAt, pending.lineLength)))];
  if (refused_.size() < kRefusedLinesShown) {
    refused_.push_back({input.name, pending.number, reason, pending.requests});
  }
}

// Takes a line in without judging its header. Texts are kept as offsets, since the batch's bytes
// may move as they grow. A line refused here still gets an entry, so that it is refused in its
// place among the others.
void RequestTally::add(const Line& line) {
  if (inputs_.empty()) beginInput("standard input");
  ++totals_.linesRead;
  ++inputs_.back().lines;
  Batch& batch = batches_[filling_];
  Pending pending;
  pending.number = line.number;
  pending.input = static_cast<std::uint32_t>(inputs_.size() - 1);
  if (line.tooLong) {
    pending.refusal = static_cast<std::uint32_t>(batch.refusals.size());
    batch.refusals.push_back("the line is longer than " + std::to_string(kMaxLineBytes / 1024) +
                             " KiB");
  } else {
    LogRecord record;
    std::string formatError = reader_.read(line.text, record);
    pending.requests = record.requests;
    pending.hasTime = record.hasTime;
    pending.time = record.time;
    pending.lineAt = static_cast<std::uint32_t>(batch.bytes.size());
    pending.lineLength = static_cast<std::uint32_t>(line.text.size());
    batch.bytes.append(line.text.data(), line.text.size());
    if (!formatError.empty()) {
      pending.refusal = static_cast<std::uint32_t>(batch.refusals.size());
      batch.refusals.push_back(std::move(formatError));
    } else if (record.header.data() == line.text.data() &&
               record.header.size() == line.text.size()) {
      pending.headerAt = pending.lineAt;
      pending.headerLength = pending.lineLength;
    } else {
      // A header that is not the line itself is stored after it: a line of 100 bytes at 500 with a
      // header of 20 gives lineAt 500 and headerAt 600.
      pending.headerAt = static_cast<std::uint32_t>(batch.bytes.size());
      pending.headerLength = static_cast<std::uint32_t>(record.header.size());
      batch.bytes.append(record.header.data(), record.header.size());
    }
  }
  batch.lines.push_back(pending);
  if (batch.lines.size() >= kBatchLines || batch.bytes.size() >= kBatchBytes) dispatch();
}

// Empties everything that holds class numbers, as a header left in the cache would name a class
// that is gone. The same class can reach the sink again later, so the sink has to add up. Both
// batches must hold no such numbers when this runs.
void RequestTally::forgetMeanings() {
  // Meanings may come back after being forgotten, so the counts are not added: 500 held and then
  // 300 give 500, not 800.
  distinctHeld_ = std::max(distinctHeld_, distinct_);
  distinct_ = 0;
  for (const OutcomeClass& outcome : evaluator_.classes()) sink_(outcome);
  evaluator_.clearClasses();
  meanings_.clear();
  headers_.clear();
  refusals_.clear();
  refusalBytes_ = 0;
  distinctExact_ = false;
}

void RequestTally::makeRoom() {
  const bool meanings = meanings_.bytes() + evaluator_.bytes() > meaningBytes_;
  if (!meanings && headers_.bytes() + refusalBytes_ <= headerCacheBytes_) return;
  // The batch being read holds classes and refusals by their numbers: it is counted first.
  drain();
  if (meanings) {
    forgetMeanings();
  } else {
    // The cache's values number the refusals, so both go together; the class numbers stay good
    // because the meanings and classes are kept.
    headers_.clear();
    refusals_.clear();
    refusalBytes_ = 0;
  }
}

// Finds each header in the cache or lists it once in toRead. The views listed point into the
// batch's bytes, which must not change until the batch is settled. What the batch before is
// finding is not in the cache yet, so a header can be read in both.
void RequestTally::lookUp(Batch& batch) {
  batch.toRead.clear();
  batch.toReadHashes.clear();
  // A power of two lets a mask wrap the probing, and at least twice as many slots as lines leaves
  // empty ones for it to end on: 100 lines give 256 slots.
  std::size_t slots = 64;
  while (slots < 2 * batch.lines.size()) slots *= 2;
  batch.toReadSlots.assign(slots, 0);
  batch.readIndex.assign(batch.lines.size(), kNone);
  for (Pending& pending : batch.lines) {
    if (pending.refusal != kNone) continue;
    pending.hash = ByteTable::hashOf(batch.textAt(pending.headerAt, pending.headerLength));
    headers_.prefetch(pending.hash);
  }
  // The lookups wait on memory more than on anything: the slots, then their keys, are fetched
  // for the whole batch first.
  for (const Pending& pending : batch.lines) {
    if (pending.refusal == kNone) headers_.prefetchKey(pending.hash);
  }
  for (std::size_t i = 0; i < batch.lines.size(); ++i) {
    Pending& pending = batch.lines[i];
    if (pending.refusal != kNone) continue;
    const std::string_view header = batch.textAt(pending.headerAt, pending.headerLength);
    pending.value = headers_.find(header, pending.hash);
    if (pending.value != ByteTable::kAbsent) continue;
    pending.value = kNone;
    const std::size_t mask = batch.toReadSlots.size() - 1;
    std::size_t slot = pending.hash & mask;
    for (; batch.toReadSlots[slot] != 0; slot = (slot + 1) & mask) {
      const std::uint32_t known = batch.toReadSlots[slot] - 1;
      if (batch.toReadHashes[known] == pending.hash && batch.toRead[known] == header) break;
    }
    if (batch.toReadSlots[slot] == 0) {
      batch.toRead.push_back(header);
      batch.toReadHashes.push_back(pending.hash);
      // The size after the push is the header's place plus one: the first header is stored as 1
      // and read back below as 0.
      batch.toReadSlots[slot] = static_cast<std::uint32_t>(batch.toRead.size());
    }
    batch.readIndex[i] = batch.toReadSlots[slot] - 1;
  }
}

void RequestTally::dispatch() {
  makeRoom();
  Batch& next = batches_[filling_];
  lookUp(next);
  Batch* previous = reading_;
  if (previous != nullptr) pool_.wait();
  pool_.submit(next.toRead, next.evaluations);
  // Set before the batch before is settled: if counting throws, the destructor still waits for the
  // batch just submitted.
  reading_ = &next;
  // The batch before is counted while this one is read.
  if (previous != nullptr) settle(*previous);
  filling_ ^= 1;
}

void RequestTally::drain() {
  if (reading_ == nullptr) return;
  Batch& batch = *reading_;
  pool_.wait();
  reading_ = nullptr;
  settle(batch);
}

void RequestTally::settle(Batch& batch) {
  readValues_.assign(batch.toRead.size(), kNone);
  for (std::size_t r = 0; r < batch.toRead.size(); ++r) {
    const Evaluation& evaluation = batch.evaluations[r];
    const std::string_view header = batch.toRead[r];
    if (!evaluation.refusal.empty() &&
        refusalBytes_ + evaluation.refusal.size() + header.size() > kRefusalBytes &&
        headers_.find(header, batch.toReadHashes[r]) == ByteTable::kAbsent) {
      // Past the bound a refused header is not kept: it is read again when it comes.
      readValues_[r] = kRefusal | 0x7FFFFFFFu;
      continue;
    }
    // The batch before may have read it too: then its value stays.
    std::uint32_t* kept = headers_.findOrAdd(header, batch.toReadHashes[r], kNone);
    if (*kept != kNone) {
      readValues_[r] = *kept;
      continue;
    }
    std::uint32_t value = kNone;
    if (!evaluation.refusal.empty()) {
      value = kRefusal | static_cast<std::uint32_t>(refusals_.size());
      refusals_.push_back(evaluation.refusal);
      refusalBytes_ += evaluation.refusal.size() + header.size();
    } else {
      // Headers written differently but with the same meaning share one class, and only the first
      // of them raises the distinct count.
      std::uint32_t* meaning =
          meanings_.findOrAdd(evaluation.meaning, ByteTable::hashOf(evaluation.meaning), kNone);
      if (*meaning == kNone) {
        // classify() adds to no table: the pointer holds.
        *meaning = evaluator_.classify(evaluation);
        ++distinct_;
      }
      value = *meaning;
    }
    *kept = value;
    readValues_[r] = value;
  }

  for (std::size_t i = 0; i < batch.lines.size(); ++i) {
    const Pending& pending = batch.lines[i];
    if (pending.refusal != kNone) {
      refuse(batch, pending, batch.refusals[pending.refusal]);
      continue;
    }
    const std::uint32_t r = batch.readIndex[i];
    const std::uint32_t value = r == kNone ? pending.value : readValues_[r];
    if ((value & kRefusal) != 0) {
      const std::uint32_t index = value & ~kRefusal;
      // A refusal that was not kept has an index past the end, so its reason comes from the
      // evaluation; such a line was read in this batch, so r is a place in toRead.
      refuse(batch, pending,
             index < refusals_.size() ? refusals_[index] : batch.evaluations[r].refusal);
      continue;
    }
    count(batch, pending, value);
  }
  batch.lines.clear();
  batch.bytes.clear();
  batch.refusals.clear();
}

void RequestTally::count(const Batch& batch, const Pending& pending, std::uint32_t value) {
  const std::uint64_t requests = pending.requests;
  if (requests > maxRequests_ - totals_.requests) tooMany(pending);
  OutcomeClass& outcome = evaluator_.classes()[value];
  outcome.requests += requests;
  totals_.requests += requests;
  inputs_[pending.input].requests += requests;
  if (isBlankText(batch.textAt(pending.headerAt, pending.headerLength))) {
    ++totals_.noHeaderLines;
    totals_.noHeaderRequests += requests;
  }
  if (!pending.hasTime) return;
  // known turns true only after both tests, so the first line with a time sets both ends.
  if (!period_.known || pending.time < period_.first) period_.first = pending.time;
  if (!period_.known || pending.time > period_.last) period_.last = pending.time;
  period_.known = true;
  period_.requests += requests;
  if (!periodUnit_) return;
  const std::int64_t start = periodStart(pending.time, *periodUnit_);
  auto found = periods_.find(start);
  if (found == periods_.end()) {
    if (periods_.size() == kMaxPeriods) {
      throw InputError(quoted(inputs_[pending.input].name) + " line " +
                       std::to_string(pending.number) + ": the times fall in more than " +
                       std::to_string(kMaxPeriods) + " periods; give a longer --by");
    }
    found = periods_.emplace(start, PeriodCount()).first;
  }
  PeriodCount& period = found->second;
  period.requests += requests;
  // Requests without a first choice stop here, so inLanguage and firstChoiceMet cover only those
  // that have one.
  if (outcome.firstChoice == OutcomeClass::kNone) {
    period.noFirstChoice += requests;
    return;
  }
  period.firstChoices[outcome.firstChoice] += requests;
  if ((outcome.met & kInLanguage) != 0) period.inLanguage += requests;
  if ((outcome.met & kFirstChoiceMet) != 0) period.firstChoiceMet += requests;
}

// Dispatching the part-filled batch settles the one before it, and drain() then settles this last
// one. distinct_ is left alone, so distinctHeaders() still answers afterwards.
void RequestTally::finish() {
  if (!batches_[filling_].lines.empty()) dispatch();
  drain();
  for (const OutcomeClass& outcome : evaluator_.classes()) sink_(outcome);
  evaluator_.clearClasses();
  meanings_.clear();
  headers_.clear();
}

// Another look has to be strictly commoner to replace kNothingKnown, so 3 against 3 stays
// kNothingKnown. With nothing refused, the count returned is 0.
std::pair<LineLook, std::uint64_t> RequestTally::commonestRefusedLook() const {
  std::size_t best = static_cast<std::size_t>(LineLook::kNothingKnown);
  for (std::size_t look = 0; look < refusedLooks_.size(); ++look) {
    if (look != static_cast<std::size_t>(LineLook::kNothingKnown) &&
        refusedLooks_[look] > refusedLooks_[best]) {
      best = look;
    }
  }
  return {static_cast<LineLook>(best), refusedLooks_[best]};
}

}  // namespace quorvel_tool
