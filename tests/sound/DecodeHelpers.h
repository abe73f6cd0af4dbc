// What the decoder tests share: whole conversions as samples.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "SoundFixtures.h"
#include "sound/Acm.h"
#include "sound/OggVorbis.h"

namespace soundfixtures {

// The PCM of a whole conversion, as 16-bit samples.
inline std::vector<int16_t> ConvertWhole(CAcm& acm) {
  Bytes out;
  EXPECT_EQ(acm.ConvertAll(out), 0);
  return ToSamples(out.data(), acm.GetConvertedLength());
}

inline std::vector<int16_t> DecodeOggWhole(const Bytes& ogg) {
  COggVorbis decoder;
  EXPECT_EQ(decoder.OpenStatic(ogg.data(), ogg.size()), 0);
  Bytes out(decoder.GetTotalLength() + 4096);
  decoder.Decode(out.data(), uint32_t(decoder.GetTotalLength()), 0);
  return ToSamples(out.data(), decoder.GetTotalLength());
}

}  // namespace soundfixtures
