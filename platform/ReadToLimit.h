// The reading loop of ReadWholeFile, shared by the systems' forms of it.
// Private to the platform layer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Files.h"

namespace show {

// Reads from read into out until the end or past limits.MaxBytes (then, with
// limits.Truncate, out keeps the first MaxBytes; otherwise EFBIG). read
// fills up to size bytes and returns how many, 0 at the end, or -errno.
// A positive size hint reserves room first. Returns 0 or an errno value;
// out is left as read so far on failure.
int ReadToLimit(const std::function<int64_t(void* buffer, size_t size)>& read, std::vector<uint8_t>& out,
                const TReadLimits& limits, int64_t sizeHint);

}  // namespace show
