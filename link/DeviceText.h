#pragma once

#include <cstdint>

#include <QString>

// A text as a device sends it in a reply or holds it in a fixed field: its
// UTF-8 bytes up to the first NUL, and never past the size; a field filled to
// its end has no NUL at all.
QString TextUpToNul(const uint8_t* data, uint size);
