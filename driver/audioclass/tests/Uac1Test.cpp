#include "driver/audioclass/tests/UacTestHost.h"
