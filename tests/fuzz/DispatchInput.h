#pragma once

#include <cstdint>

// The dispatcher target's input: a link kind byte (taken modulo KindCount),
// the reply's command code, then its payload. The kind says which link is up
// and which one hands the reply over.
namespace DispatchInput {

enum Kind : uint8_t {
    NoLink,             // nothing up; the reply reaches the dispatcher from no link
    UsbApplicationGen1, // a first-generation application on USB
    UsbApplicationGen2, // a second-generation application on USB
    UsbBootloaderGen2,  // a second-generation bootloader on USB
    TcpApplication,     // a second-generation application over TCP
    TcpBootloader,      // a second-generation bootloader over TCP
    KindCount,
};

} // namespace DispatchInput
