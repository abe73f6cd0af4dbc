// Movie sources: a read-only file, memory, and the mapping of the disguised form.
#include "platform/MovieSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Serves a movie's bytes from an open file, from memory, or through a mapping laid over another
// source. The readers share one contract: a request is clipped to the source's size, and the
// caller passes the offset with each read because no position is kept. Undisguise checks the start
// of a source against the key and, on a match, puts a DisguisedSource around it, which then owns
// it and forwards reads to it.
class FileSource final : public MovieSource {
 public:
  FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
  ~FileSource() override { ::close(m_fd); }
  uint64_t Size() const override { return m_size; }
  int64_t ReadAt(uint64_t offset, uint8_t* out, size_t bytes) override {
    if (offset >= m_size) return 0;
    bytes = size_t(std::min<uint64_t>(bytes, m_size - offset));
    for (;;) {
      // pread leaves the descriptor's file position alone and may return fewer bytes than asked;
      // that count is passed on as it is.
      ssize_t n = ::pread(m_fd, out, bytes, off_t(offset));
      if (n >= 0) return n;
      if (errno != EINTR) return -1;
    }
  }

 private:
  int m_fd;
  uint64_t m_size;
};

class MemorySource final : public MovieSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  // The pointer is taken from m_owned after the move, which relies on m_owned being declared
  // before m_data and m_size.
  explicit MemorySource(std::vector<uint8_t> bytes)
      : m_owned(std::move(bytes)), m_data(m_owned.data()), m_size(m_owned.size()) {}
  uint64_t Size() const override { return m_size; }
  int64_t ReadAt(uint64_t offset, uint8_t* out, size_t bytes) override {
    if (offset >= m_size) return 0;
    bytes = size_t(std::min<uint64_t>(bytes, m_size - offset));
    std::memcpy(out, m_data + offset, bytes);
    return int64_t(bytes);
  }

 private:
  std::vector<uint8_t> m_owned;
  const uint8_t* m_data;
  size_t m_size;
};

class DisguisedSource final : public MovieSource {
 public:
  // The size comes from m_inner because the parameter is already empty after the move; m_inner
  // must therefore stay declared before m_length.
  DisguisedSource(std::unique_ptr<MovieSource> inner, uint64_t keyLength)
      : m_inner(std::move(inner)), m_length(m_inner->Size()), m_key(keyLength) {}
  uint64_t Size() const override { return m_length; }
  // Splits a request at the borders of the three ranges. With length 100 and key length 10,
  // reading 20 bytes at 5 takes inner bytes 95 to 99, then 10 to 24.
  int64_t ReadAt(uint64_t offset, uint8_t* out, size_t bytes) override {
    if (offset >= m_length) return 0;
    bytes = size_t(std::min<uint64_t>(bytes, m_length - offset));
    size_t done = 0;
    while (done < bytes) {
      uint64_t at = offset + done;
      size_t run;
      int64_t got;
      if (at < m_key) {
        // The first bytes of the played form were moved to the end.
        run = size_t(std::min<uint64_t>(bytes - done, m_key - at));
        got = m_inner->ReadAt(m_length - m_key + at, out + done, run);
      } else if (at < m_length - m_key) {
        run = size_t(std::min<uint64_t>(bytes - done, m_length - m_key - at));
        got = m_inner->ReadAt(at, out + done, run);
      } else {
        // The played form ends in zeros where the moved bytes lie.
        run = bytes - done;
        std::memset(out + done, 0, run);
        got = int64_t(run);
      }
      // Bytes gathered before an error are still delivered as a short count; -1 is returned only
      // when there are none.
      if (got < 0) return done ? int64_t(done) : -1;
      done += size_t(got);
      // A short inner read ends the loop; going on after a count of 0 would repeat the same read
      // forever.
      if (size_t(got) < run) break;
    }
    return int64_t(done);
  }

 private:
  std::unique_ptr<MovieSource> m_inner;
  uint64_t m_length;
  uint64_t m_key;
};

}  // namespace

MovieSourceResult OpenMovieFile(const std::filesystem::path& path, std::unique_ptr<MovieSource>& out) {
  out.reset();
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the regular-file test below
  // then turns it away.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? MovieSourceResult::kMissing : MovieSourceResult::kUnreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return MovieSourceResult::kUnreadable;
  }
  // From here the source owns the descriptor and closes it. Its size stays the one measured at
  // opening.
  out = std::make_unique<FileSource>(fd, uint64_t(st.st_size));
  return MovieSourceResult::kOk;
}

std::unique_ptr<MovieSource> MovieSourceFromMemory(const uint8_t* data, size_t size) {
  return std::make_unique<MemorySource>(data, data ? size : 0);
}

std::unique_ptr<MovieSource> MovieSourceFromBytes(std::vector<uint8_t> bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

MovieSourceResult Undisguise(std::unique_ptr<MovieSource>& inner, std::span<const uint8_t> key) {
  if (!inner) return MovieSourceResult::kUnreadable;
  if (key.empty()) return MovieSourceResult::kOk;
  const uint64_t n = key.size();
  // With at least two key lengths, the replaced start and the zeroed end cannot overlap, and the
  // subtractions in DisguisedSource cannot wrap.
  if (inner->Size() < 2 * n) return MovieSourceResult::kNotDisguised;
  std::vector<uint8_t> head(key.size());
  int64_t got = inner->ReadAt(0, head.data(), head.size());
  if (got < 0) return MovieSourceResult::kUnreadable;
  if (uint64_t(got) != n || !std::equal(head.begin(), head.end(), key.begin())) return MovieSourceResult::kNotDisguised;
  inner = std::make_unique<DisguisedSource>(std::move(inner), n);
  return MovieSourceResult::kOk;
}

}  // namespace platform
