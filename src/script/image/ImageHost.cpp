// Defaults of the image objects' host.
#include "script/image/ImageHost.h"

#include "core/Random.h"
#include "resource/Tokenizer.h"

int32_t ImageHost::IntArgument(std::string_view text) {
  return ParseLeadingInt(text);
}

CRandom& ImageHost::Random() {
  return EngineRandom();
}
