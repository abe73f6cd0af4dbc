// Little-endian fields of the state a save file holds: a writer that appends them and a reader that takes
// them back. One Fields(stream, state) function per state struct serves both directions, so the order
// of the fields is written once.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// A state struct T or const T: the writer passes the const one, the reader the other.
template <class State, class T>
concept StateOf = std::same_as<std::remove_const_t<State>, T>;

class StateWriter {
 public:
  void Field(uint8_t value) { m_bytes.push_back(value); }
  void Field(int32_t value) { Field(static_cast<uint32_t>(value)); }
  void Field(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
  void Field(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 0; shift < 64; shift += 8) m_bytes.push_back(static_cast<uint8_t>(bits >> shift));
  }
  // A fixed text buffer, written whole.
  template <size_t N>
  void Field(const char (&text)[N]) {
    m_bytes.insert(m_bytes.end(), text, text + N);
  }

  // Bytes as they are (a picture, a name of fixed size).
  void Raw(const void* bytes, size_t n) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    m_bytes.insert(m_bytes.end(), b, b + n);
  }

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// Reads past the end give zeros and mark the reader failed; the caller checks Ok() once at the end.
class StateReader {
 public:
  StateReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
  explicit StateReader(const std::vector<uint8_t>& bytes) : StateReader(bytes.data(), bytes.size()) {}

  void Field(uint8_t& value) { value = Take(1) ? m_data[m_at - 1] : 0; }
  void Field(int32_t& value) {
    uint32_t v;
    Field(v);
    value = static_cast<int32_t>(v);
  }
  void Field(uint32_t& value) { value = static_cast<uint32_t>(Little(4)); }
  void Field(double& value) {
    uint64_t bits = Little(8);
    std::memcpy(&value, &bits, sizeof value);
  }
  // A fixed text buffer; always terminated within its size, whatever the bytes held.
  template <size_t N>
  void Field(char (&text)[N]) {
    if (Take(N))
      std::memcpy(text, m_data + m_at - N, N);
    else
      std::memset(text, 0, N);
    text[N - 1] = 0;
  }

  // Bytes as they are; zeros past the end.
  void Raw(void* bytes, size_t n) {
    if (Take(n))
      std::memcpy(bytes, m_data + m_at - n, n);
    else
      std::memset(bytes, 0, n);
  }

  [[nodiscard]] bool Ok() const { return !m_failed; }
  size_t Remaining() const { return m_size - m_at; }

 private:
  bool Take(size_t n) {
    if (m_failed || m_size - m_at < n) {
      m_failed = true;
      return false;
    }
    m_at += n;
    return true;
  }
  uint64_t Little(size_t n) {
    if (!Take(n)) return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t(m_data[m_at - n + i]) << (8 * i);
    return v;
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_failed = false;
};
