// LZSS encoding over hash chains, matched to DecodeLzss.
//
// The input is preceded by a few virtual zero bytes (the ring's initial contents), so that a run of zeros
// at the very start can already be a match.
#include <algorithm>
#include <cstring>

#include "resource/Lzss.h"

namespace {

constexpr size_t kPrefix = lzss::kMaxMatch;
constexpr size_t kWindow = lzss::kRingSize - 1;  // farthest distance used
constexpr size_t kHashBits = 15;
constexpr size_t kMaxChain = 512;
constexpr size_t kWideDistance = 16;

struct Match {
  size_t length = 0;
  size_t distance = 0;
};

class Encoder {
 public:
  Encoder(const uint8_t* data, size_t size) : m_work(kPrefix + size, 0), m_head(size_t{1} << kHashBits, -1) {
    if (size) std::memcpy(m_work.data() + kPrefix, data, size);
    m_prev.assign(lzss::kRingSize, -1);
  }

  std::vector<uint8_t> Run() {
    for (size_t i = 0; i < kPrefix; ++i) Insert(i);
    size_t i = kPrefix;
    Match current = Longest(i);
    while (i < m_work.size()) {
      if (current.length >= lzss::kMinMatch) {
        // One step of lazy matching: a longer match at the next byte is worth a literal here.
        Insert(i);
        Match next = current.length < lzss::kMaxMatch ? Longest(i + 1) : Match{};
        if (next.length > current.length) {
          EmitLiteral(m_work[i]);
          ++i;
          current = next;
          continue;
        }
        EmitMatch(i, current);
        for (size_t k = 1; k < current.length; ++k) Insert(i + k);
        i += current.length;
      } else {
        Insert(i);
        EmitLiteral(m_work[i]);
        ++i;
      }
      current = Longest(i);
    }
    return std::move(m_out);
  }

 private:
  uint32_t Hash(size_t pos) const {
    uint32_t v = m_work[pos] | (m_work[pos + 1] << 8) | (m_work[pos + 2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  // Positions are inserted once each, in increasing order.
  void Insert(size_t pos) {
    if (pos + 2 >= m_work.size() || pos < m_inserted) return;
    m_inserted = pos + 1;
    uint32_t h = Hash(pos);
    m_prev[pos & (lzss::kRingSize - 1)] = m_head[h];
    m_head[h] = static_cast<int64_t>(pos);
  }

  Match Longest(size_t pos) const {
    Match best;
    if (pos + lzss::kMinMatch > m_work.size()) return best;
    size_t limit = std::min(lzss::kMaxMatch, m_work.size() - pos);
    const uint8_t* here = m_work.data() + pos;
    int64_t candidate = m_head[Hash(pos)];
    // The head may already be `pos` itself when it was inserted before the search.
    if (candidate == static_cast<int64_t>(pos)) candidate = m_prev[pos & (lzss::kRingSize - 1)];
    for (size_t chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
      size_t cand = static_cast<size_t>(candidate);
      if (cand >= pos || pos - cand > kWindow) break;
      const uint8_t* there = m_work.data() + cand;
      if (best.length == limit || there[best.length] == here[best.length] || best.length == 0) {
        size_t n = 0;
        while (n < limit && there[n] == here[n]) ++n;
        // Among equal lengths a distance of 16 or more is taken over a nearer one: the decoder copies such
        // a match in whole blocks instead of byte by byte (runs of 24-bit pixels would otherwise repeat at 3).
        bool wider = n == best.length && best.distance < kWideDistance && pos - cand >= kWideDistance;
        if (n > best.length || wider) {
          best.length = n;
          best.distance = pos - cand;
          if (n == limit && best.distance >= kWideDistance) break;
        }
      }
      int64_t older = m_prev[cand & (lzss::kRingSize - 1)];
      if (older >= candidate) break;
      candidate = older;
    }
    if (best.length < lzss::kMinMatch) best.length = 0;
    return best;
  }

  void BeginToken() {
    if (m_tokens == 0) {
      m_flagAt = m_out.size();
      m_out.push_back(0);
    }
  }
  void EndToken() { m_tokens = (m_tokens + 1) & 7; }

  void EmitLiteral(uint8_t byte) {
    BeginToken();
    m_out[m_flagAt] |= static_cast<uint8_t>(1u << m_tokens);
    m_out.push_back(byte);
    EndToken();
  }

  void EmitMatch(size_t pos, const Match& match) {
    BeginToken();
    // Ring position of the source byte: output index (pos - distance - kPrefix) offset by the ring start.
    size_t ring = (lzss::kRingStart + pos - match.distance - kPrefix) & (lzss::kRingSize - 1);
    m_out.push_back(static_cast<uint8_t>(ring & 0xFF));
    m_out.push_back(static_cast<uint8_t>(((ring >> 4) & 0xF0) | (match.length - lzss::kMinMatch)));
    EndToken();
  }

  std::vector<uint8_t> m_work;
  std::vector<int64_t> m_head;
  std::vector<int64_t> m_prev;
  std::vector<uint8_t> m_out;
  size_t m_inserted = 0;
  size_t m_flagAt = 0;
  unsigned m_tokens = 0;
};

}  // namespace

std::vector<uint8_t> EncodeLzss(const uint8_t* data, size_t size) {
  return Encoder(data, size).Run();
}
