// The bytes a movie is read from: a file opened read-only and read piece by piece (never whole), memory, or
// the disguised form of either seen through a mapping that gives the played bytes without writing anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace platform {

class MovieSource {
 public:
  virtual ~MovieSource() = default;
  virtual uint64_t Size() const = 0;
  // Up to `bytes` bytes from `offset` into `out`: the count read, 0 at the end, -1 on a read error.
  virtual int64_t ReadAt(uint64_t offset, uint8_t* out, size_t bytes) = 0;
};

enum class MovieSourceResult {
  kOk,
  kMissing,       // no such file
  kUnreadable,    // not a regular file, or it cannot be opened or read
  kNotDisguised,  // shorter than twice the key, or its first bytes are not the key picture
};

// A regular file on disk, opened read-only.
[[nodiscard]] MovieSourceResult OpenMovieFile(const std::filesystem::path& path, std::unique_ptr<MovieSource>& out);

// Memory the caller keeps alive as long as the source.
std::unique_ptr<MovieSource> MovieSourceFromMemory(const uint8_t* data, size_t size);
// Memory the source owns.
std::unique_ptr<MovieSource> MovieSourceFromBytes(std::vector<uint8_t> bytes);

// The played form of a disguised movie (length L, key of N bytes): byte o is inner[L - N + o] for o < N,
// inner[o] for N <= o < L - N, and 0 above. Refused (kNotDisguised, `inner` kept) unless L >= 2N and
// the first N bytes equal the key. An empty key gives the inner bytes as they are.
[[nodiscard]] MovieSourceResult Undisguise(std::unique_ptr<MovieSource>& inner, std::span<const uint8_t> key);

}  // namespace platform
