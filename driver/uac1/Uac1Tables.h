// The Audio Class 1.0 tables: minimum descriptor lengths, terminal-type mappings.
#pragma once

#include "driver/audioclass/UacFamily.h"

#include <cstddef>

extern const DescriptorLengthRule kUac1LengthRules[];
extern const size_t kUac1LengthRuleCount;

extern const TerminalTypeRow kInputPinKinds[];
extern const size_t kInputPinKindCount;
