#pragma once

#include <cstddef>
#include <cstdint>

// CRC-8 that ends each record in a settings file: polynomial 0x31, initial
// value 0xFF, most significant bit first, no reflection, no final XOR.
uint8_t Crc8(const uint8_t* data, size_t length);
