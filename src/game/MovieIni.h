// The display-settings file movie.ini: five little-endian 32-bit values mirrored to and from the
// display options.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

// The display options that movie.ini mirrors (held by the option block once it exists).
struct DisplayOptions {
  int32_t windowed = 1;
  int32_t wide = 0;
  int32_t windowSizeMode = 0;  // 0 1024 x 768, 1 640 x 480, 2 800 x 600
  int32_t filter = 0;
  int32_t animeSkip = 0;  // the game variable g_anime_skip
};

class CMovieIni {
 public:
  static constexpr size_t kFileSize = 20;

  // Clears the record, reads the file and applies the values that are in their lists. A missing or
  // short file leaves the options as they are; false then.
  bool Read(const std::filesystem::path& path, DisplayOptions& options);
  // Updates the record from the options and writes it; false (and nothing changed on disk) on failure.
  bool Write(const std::filesystem::path& path, const DisplayOptions& options);

  int32_t MovieMode() const { return m_values[0]; }
  const std::array<int32_t, 5>& Values() const { return m_values; }

 private:
  std::array<int32_t, 5> m_values{};
};
