#pragma once

// The generated device-search dialog form, Ui_UdpBroadcast. Include this
// header rather than ui_udpbroadcast.h directly: a target with AUTOUIC on that
// includes a ui_*.h header itself makes CMake look for the .ui file beside its
// own sources and stop with an AutoUic error.
#include "ui_udpbroadcast.h"
