// The stream format record the effects keep: the extensible wave format, 40 bytes, copied by value.
#pragma once

#include "driver/host/WaveFormat.h"
