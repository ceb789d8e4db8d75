#include "input/line_reader.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "input/tag_input.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace quorvel_tool {
namespace {

// Decompressed bytes are read in chunks of this size; raw input in chunks a quarter of it.
constexpr std::size_t kChunkBytes = 1024 * 1024;

bool startsGzip(const char* bytes, std::size_t size) {
  return size >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

std::uint64_t regularFileSize(std::FILE* file) {
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

// Whether a read of the descriptor would wait now for bytes that have not come yet.
bool readWouldWait(int descriptor) {
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return false;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A pipe whose writer has gone fails here, and its read returns at once.
      if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return false;
      return available == 0;
    }
    default:  // a console, or what cannot be told
      return true;
  }
#else
  pollfd request{descriptor, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&request, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // An error says nothing about waiting; taking it as a wait costs only an early hand-over.
  return ready <= 0;
#endif
}

}  // namespace

struct LineReader::Inflater {
  z_stream stream{};
  std::vector<unsigned char> input = std::vector<unsigned char>(kChunkBytes / 4);
  // A member has ended and no byte of a next one has been taken: bytes there that do not begin
  // with the gzip magic are trailing garbage, ignored as gzip itself ignores them; a member that
  // has begun must be whole.
  bool betweenMembers = false;
  bool ended = false;
  // No thread could be started: the reader decompresses as it reads.
  bool synchronous = false;

  // Decompressed chunks handed from the decompressing thread to the reader; an empty chunk is
  // the end (or a failure).
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<char>> chunks;
  std::size_t taken = 0;  // bytes of the first chunk already taken
  std::exception_ptr failure;
  bool stop = false;

  Inflater() {
    // 16 + MAX_WBITS: a gzip wrapper, not a zlib one.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() {
    stopThread();
    inflateEnd(&stream);
  }

  // Ends the decompressing thread once its current chunk is done.
  void stopThread() {
    if (!thread.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
    thread.join();
  }
};

LineReader::LineReader(const std::string& path, const InputSource& source)
    : name_(path == "-" ? "standard input" : path), buffer_(kMaxLineBytes + kChunkBytes) {
  if (path == "-") {
    file_ = source.standardInput;
#ifdef _WIN32
    _setmode(_fileno(file_), _O_BINARY);
#endif
  } else {
    errno = 0;
    file_ = source.openNamed(path);
    if (file_ == nullptr) {
      throw InputError("cannot read " + quoted(path) + ": " +
                       (errno != 0 ? std::strerror(errno) : "cannot open it"));
    }
    ownsFile_ = true;
  }
  totalBytes_ = regularFileSize(file_);
}

LineReader::~LineReader() {
  // The decompressing thread reads the file and the inflater: it ends before either goes.
  if (inflater_) inflater_->stopThread();
  inflater_.reset();
  if (ownsFile_) std::fclose(file_);
}

// Reads what the input has, up to `size` bytes, without waiting for more: a program that
// writes one line to a pipe and waits for the answer gets it.
std::size_t LineReader::readRaw(char* into, std::size_t size) {
  for (;;) {
#ifdef _WIN32
    const int got = _read(_fileno(file_), into, static_cast<unsigned>(size));
#else
    const ssize_t got = ::read(fileno(file_), into, size);
#endif
    if (got >= 0) {
      bytesRead_ += static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    }
    if (errno == EINTR) continue;
    throw InputError("cannot read " + quoted(name_) + ": " + std::strerror(errno));
  }
}

void LineReader::announceWait() {
  if (beforeWaiting_ && readWouldWait(fileno(file_))) beforeWaiting_();
}

bool LineReader::fill() {
  char* into = buffer_.data() + end_;
  const std::size_t space = buffer_.size() - end_;
  if (!started_) {
    started_ = true;
    announceWait();
    std::size_t got = readRaw(into, space < kChunkBytes / 4 ? space : kChunkBytes / 4);
    // A pipe may hand over the first byte alone; the magic needs two.
    while (got == 1 && static_cast<unsigned char>(into[0]) == 0x1f) {
      const std::size_t more = readRaw(into + 1, kChunkBytes / 4 - 1);
      if (more == 0) break;
      got += more;
    }
    if (!startsGzip(into, got)) {
      end_ += got;
      return got > 0;
    }
    inflater_ = std::make_unique<Inflater>();
    std::memcpy(inflater_->input.data(), into, got);
    inflater_->stream.next_in = inflater_->input.data();
    inflater_->stream.avail_in = static_cast<uInt>(got);
    try {
      inflater_->thread = std::thread([this] { decompress(); });
    } catch (const std::system_error&) {
      // Under a limit on threads (ulimit -u, a container's pids limit) the input is read all
      // the same, only without the overlap.
      inflater_->synchronous = true;
    }
  }
  if (!inflater_) {
    announceWait();
    const std::size_t got = readRaw(into, space);
    end_ += got;
    return got > 0;
  }
  return takeDecompressed(into, space);
}

// Runs on a thread of its own, so that decompressing the input and counting its lines overlap.
void LineReader::decompress() {
  Inflater& inflater = *inflater_;
  try {
    for (;;) {
      std::vector<char> chunk(kChunkBytes);
      chunk.resize(inflateInto(inflater, chunk.data(), chunk.size()));
      const bool last = chunk.empty();
      std::unique_lock<std::mutex> lock(inflater.mutex);
      inflater.changed.wait(lock, [&] { return inflater.stop || inflater.chunks.size() < 4; });
      if (inflater.stop) return;
      inflater.chunks.push_back(std::move(chunk));
      inflater.changed.notify_all();
      if (last) return;
    }
  } catch (...) {
    const std::lock_guard<std::mutex> lock(inflater.mutex);
    inflater.failure = std::current_exception();
    inflater.chunks.emplace_back();
    inflater.changed.notify_all();
  }
}

bool LineReader::takeDecompressed(char* into, std::size_t space) {
  Inflater& inflater = *inflater_;
  if (inflater.synchronous) {
    const std::size_t got = inflateInto(inflater, into, space);
    end_ += got;
    return got > 0;
  }
  std::unique_lock<std::mutex> lock(inflater.mutex);
  if (inflater.chunks.empty() && beforeWaiting_) {
    // The decompressing thread has nothing ready: this read waits for it.
    lock.unlock();
    beforeWaiting_();
    lock.lock();
  }
  inflater.changed.wait(lock, [&] { return !inflater.chunks.empty(); });
  std::vector<char>& chunk = inflater.chunks.front();
  if (chunk.empty()) {
    if (inflater.failure) std::rethrow_exception(inflater.failure);
    return false;  // the end, which stays at the front for any later call
  }
  const std::size_t taken = std::min(space, chunk.size() - inflater.taken);
  std::memcpy(into, chunk.data() + inflater.taken, taken);
  inflater.taken += taken;
  if (inflater.taken == chunk.size()) {
    inflater.chunks.pop_front();
    inflater.taken = 0;
    inflater.changed.notify_all();
  }
  end_ += taken;
  return true;
}

std::size_t LineReader::inflateInto(Inflater& inflater, char* into, std::size_t space) {
  if (inflater.ended) return 0;
  z_stream& stream = inflater.stream;
  stream.next_out = reinterpret_cast<unsigned char*>(into);
  stream.avail_out = static_cast<uInt>(space);
  while (stream.avail_out == space) {
    if (stream.avail_in == 0) {
      const std::size_t got =
          readRaw(reinterpret_cast<char*>(inflater.input.data()), inflater.input.size());
      if (got == 0) {
        if (inflater.betweenMembers) return 0;
        throw InputError("cannot read " + quoted(name_) + ": the gzip data is cut short");
      }
      stream.next_in = inflater.input.data();
      stream.avail_in = static_cast<uInt>(got);
    }
    if (inflater.betweenMembers) {
      if (stream.avail_in == 1 && stream.next_in[0] == 0x1f) {
        // The magic needs two bytes: the one left moves to the front, the next ones after it.
        inflater.input[0] = 0x1f;
        const std::size_t got =
            readRaw(reinterpret_cast<char*>(inflater.input.data()) + 1, inflater.input.size() - 1);
        if (got == 0) {
          throw InputError("cannot read " + quoted(name_) + ": the gzip data is cut short");
        }
        stream.next_in = inflater.input.data();
        stream.avail_in = static_cast<uInt>(got + 1);
      }
      if (!startsGzip(reinterpret_cast<const char*>(stream.next_in), stream.avail_in)) {
        inflater.ended = true;
        break;
      }
      inflater.betweenMembers = false;
    }
    const int result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      inflater.betweenMembers = true;
      inflateReset(&stream);
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      throw InputError("cannot read " + quoted(name_) + ": not valid gzip data (" +
                       (stream.msg != nullptr ? stream.msg : "error " + std::to_string(result)) +
                       ")");
    }
  }
  return space - stream.avail_out;
}

void LineReader::skipByteOrderMark() {
  static const char kMark[] = "\xEF\xBB\xBF";
  firstLineSeen_ = true;
  // A pipe may hand over the mark a byte at a time.
  while (end_ - begin_ < 3 && std::memcmp(buffer_.data() + begin_, kMark, end_ - begin_) == 0) {
    if (atEnd_ || !fill()) {
      atEnd_ = true;
      break;
    }
  }
  if (end_ - begin_ >= 3 && std::memcmp(buffer_.data() + begin_, kMark, 3) == 0) begin_ += 3;
}

bool LineReader::next(Line& line) {
  if (!firstLineSeen_) skipByteOrderMark();
  bool skipping = false;  // inside a line longer than kMaxLineBytes
  for (;;) {
    const char* base = buffer_.data();
    const void* found = std::memchr(base + begin_, '\n', end_ - begin_);
    if (found != nullptr) {
      const std::size_t newline = static_cast<const char*>(found) - base;
      std::size_t length = newline - begin_;
      if (length > 0 && base[begin_ + length - 1] == '\r') --length;
      line.number = ++number_;
      line.tooLong = skipping || length > kMaxLineBytes;
      line.text = line.tooLong ? std::string_view() : std::string_view(base + begin_, length);
      begin_ = newline + 1;
      return true;
    }
    // Without its line end yet, a line is too long once it holds more than the bound and a
    // "\r": the same bytes give the same lines however a pipe splits them.
    if (end_ - begin_ > kMaxLineBytes + 1) {
      skipping = true;
      begin_ = end_ = 0;
    }
    if (begin_ > 0) {
      std::memmove(buffer_.data(), base + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (atEnd_ || !fill()) {
      atEnd_ = true;
      if (begin_ == end_ && !skipping) return false;
      // The last line has no line end.
      std::size_t length = end_ - begin_;
      if (length > 0 && buffer_[begin_ + length - 1] == '\r') --length;
      line.number = ++number_;
      line.tooLong = skipping;
      line.text = skipping ? std::string_view() : std::string_view(buffer_.data() + begin_, length);
      begin_ = end_;
      return true;
    }
  }
}

}  // namespace quorvel_tool
