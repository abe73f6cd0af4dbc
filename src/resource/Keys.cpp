// Reading the scrambling keys from the settings.
#include "resource/Keys.h"

#include "core/Settings.h"
#include "platform/Sjis.h"

// Looks up each key and the entry limit in the settings and falls back to a built-in default when
// the setting is absent.
std::string DefaultLibKey() {
  return sjis(keys::kDefaultLibKeyUtf8);
}

std::string ArchiveKeySetting() {
  return AppSettings().GetString(keys::kArchiveKeySetting, std::string(keys::kDefaultArchiveKey));
}

std::string SystemKeySetting() {
  return AppSettings().GetString(keys::kSystemKeySetting, std::string(keys::kDefaultSystemKey));
}

std::string LibKeySetting() {
  auto value = AppSettings().Get(keys::kLibKeySetting);
  // Only an absent setting takes the default; an empty one stays empty.
  if (!value) return DefaultLibKey();
  return platform::Utf8ToSjis(*value);
}

uint8_t ReadFlagKeyByte() {
  auto value = AppSettings().Get(keys::kReadFlagKeySetting);
  std::string key = value ? platform::Utf8ToSjis(*value) : std::string(keys::kDefaultReadFlagKey);
  return key.empty() ? 0 : static_cast<uint8_t>(key[0]);
}

uint32_t EntryLimitSetting() {
  long long limit = AppSettings().GetInt(keys::kEntryLimitSetting, keys::kDefaultEntryLimit);
  // Out-of-range values are not clamped: 0, -5 or 4294967296 all give the default of 268435456
  // bytes.
  if (limit <= 0 || limit > 0xFFFFFFFFll) return keys::kDefaultEntryLimit;
  return static_cast<uint32_t>(limit);
}
