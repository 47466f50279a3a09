// The Audio Class 2.0 tables: minimum descriptor lengths and the input terminals' pin kinds.
#pragma once

#include "driver/audioclass/UacFamily.h"

extern const DescriptorLengthRule kUac2LengthRules[];
extern const size_t kUac2LengthRuleCount;
extern const TerminalTypeRow kUac2InputPinKinds[];
extern const size_t kUac2InputPinKindCount;
