#pragma once

#include <cstdint>

// The image target's input: a selector byte (taken modulo Count) that says
// who reads the HEX text after it.
namespace ImageInput {

enum Selector : uint8_t {
    Gen1,          // the first generation's preparation
    Gen2Device,    // the second generation's, below the simulated bootloader's address
    Gen2NoAddress, // the second generation's before any device gave an address
    Gen2FromReply, // the second generation's below an address a device replied: the next 4 bytes
    Reader4K,      // the reader alone, in the second generation's pages
    Reader16K,     // the reader alone, in the first generation's pages
    Count,
};

} // namespace ImageInput
