// Everything the driver's code calls of the kernel, as one include (what the kernel's own headers give a driver).
#pragma once

#include "driver/host/Callback.h"
#include "driver/host/Dispatcher.h"
#include "driver/host/File.h"
#include "driver/host/HostTypes.h"
#include "driver/host/Interlocked.h"
#include "driver/host/Io.h"
#include "driver/host/Irql.h"
#include "driver/host/Ks.h"
#include "driver/host/Object.h"
#include "driver/host/Pool.h"
#include "driver/host/PortClass.h"
#include "driver/host/Registry.h"
#include "driver/host/Rtl.h"
#include "driver/host/Unknown.h"
