/*
 * Bitwise CRC-8: each byte is XORed in, then eight left shifts apply 0x31 whenever the top bit is
 * set.
 */
#include "link/Crc8.h"

uint8_t Crc8(const uint8_t* data, size_t length)
{
    uint8_t crc = 0xFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? uint8_t((crc << 1) ^ 0x31) : uint8_t(crc << 1);
    }
    return crc;
}
