// Placement bits and result codes of the surface layer (our own values; only the names are shared
// with the display API the engine was first written for).
#pragma once

#include <cstdint>

// Where a surface's memory lives. Both are plain memory here; video placement only changes whether
// Lock and Unlock are bracketed per operation.
inline constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;

// Results of the surface memory calls: 0 is success, these are failures. They are kept apart from
// the small codes (1..4) the pixel operations return.
enum DDResult : int {
  DD_OK = 0,
  DDERR_GENERIC = 0x1001,
  DDERR_OUTOFMEMORY,
  DDERR_OUTOFVIDEOMEMORY,
  DDERR_INVALIDPARAMS,
  DDERR_INVALIDOBJECT,
  DDERR_UNSUPPORTED,
  DDERR_NOEXCLUSIVEMODE,
  DDERR_WRONGMODE,
  DDERR_IMPLICITLYCREATED,
  DDERR_SURFACELOST,
  DDERR_SURFACEBUSY,
  DDERR_INVALIDCLIPLIST,
  DDERR_INVALIDRECT,
  DDERR_NOALPHAHW,
  DDERR_NOCLIPLIST,
  DDERR_NOMIRRORHW,
  DDERR_NORASTEROPHW,
  DDERR_NOROTATIONHW,
  DDERR_NOSTRETCHHW,
  DDERR_NOZBUFFERHW,
  DDERR_NODDROPSHW,
  DDERR_INVALIDDIRECTDRAWGUID,
  DDERR_DIRECTDRAWALREADYCREATED,
  DDERR_NODIRECTDRAWHW,
};

// The name of a result ("DDERR_GENERIC"), or null for a code without one.
const char* DDResultName(int result);
