// movie.ini. Value 1 numbers the two small window sizes in the opposite order to the options.
#include "game/MovieIni.h"

#include <string>

#include "platform/AtomicFile.h"

// Converts between the display options and a record of five little-endian values, which stays in
// m_values between calls. Read refills the record and passes on only the values it recognises, so
// an odd one leaves its option alone. Write updates values 1 to 4 and carries value 0 over from
// the last Read.
bool CMovieIni::Read(const std::filesystem::path& path, DisplayOptions& options) {
  m_values.fill(0);
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes) || bytes.size() < kFileSize) return false;
  for (size_t i = 0; i < m_values.size(); ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + i * 4);
    // The top byte is widened to unsigned first, because as an int a byte of 0x80 or more would be
    // shifted into the sign bit.
    m_values[i] = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  switch (m_values[1]) {
    case 0:
      options.windowSizeMode = 0;
      break;
    case 1:
      options.windowSizeMode = 2;
      break;
    case 2:
      options.windowSizeMode = 1;
      break;
    default:
      break;
  }
  switch (m_values[2]) {
    case 0:
      options.windowed = 0, options.wide = 0;
      break;
    case 1:
      options.windowed = 0, options.wide = 1;
      break;
    case 2:
      options.windowed = 1, options.wide = 0;
      break;
    default:
      break;
  }
  if (m_values[3] == 0 || m_values[3] == 1) options.filter = m_values[3];
  if (m_values[4] == 0 || m_values[4] == 1) options.animeSkip = m_values[4];
  return true;
}

bool CMovieIni::Write(const std::filesystem::path& path, const DisplayOptions& options) {
  switch (options.windowSizeMode) {
    case 0:
      m_values[1] = 0;
      break;
    case 1:
      m_values[1] = 2;
      break;
    case 2:
      m_values[1] = 1;
      break;
    // An unlisted size mode keeps the value 1 already in the record.
    default:
      break;
  }
  // Windowed wins over wide: with both set, 2 is stored, which Read turns back into windowed with
  // wide 0.
  m_values[2] = options.windowed ? 2 : (options.wide ? 1 : 0);
  m_values[3] = options.filter ? 1 : 0;
  m_values[4] = options.animeSkip ? 1 : 0;
  std::string bytes(kFileSize, '\0');
  for (size_t i = 0; i < m_values.size(); ++i) {
    auto v = static_cast<uint32_t>(m_values[i]);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
  }
  return platform::WriteFileAtomic(path, bytes);
}
