#pragma once

// The generated form classes Ui_MainWindow and Ui_UdpBroadcast. Include this
// header rather than ui_mainwindow.h or ui_udpbroadcast.h directly: a target
// with AUTOUIC on that includes a ui_*.h header itself makes CMake look for
// the .ui file beside its own sources and stop with an AutoUic error.
#include "ui_mainwindow.h"
#include "ui_udpbroadcast.h"
