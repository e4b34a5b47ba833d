#include "link/DeviceText.h"

#include <cstring>

QString TextUpToNul(const uint8_t* data, uint size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const void* nul = size > 0 ? std::memchr(text, 0, size) : nullptr;
    // Counted, not NUL-terminated: the text may fill the field.
    return QString::fromUtf8(text, nul != nullptr ? int(static_cast<const char*>(nul) - text) : int(size));
}
