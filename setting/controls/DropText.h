// The dragged data of the settings library's controls: a decimal number as Unicode text.
#pragma once

#include "classlib/Ole.h"

// The leading decimal number of at most maxChars characters of text (whitespace and a sign allowed; reading
// stops at the first non-digit or a terminating zero; no number gives 0; values beyond int are clamped).
int ParseDroppedNumber(const WCHAR* text, size_t maxChars);

// FALSE when the data offers no CF_UNICODETEXT. Otherwise *number is the text's leading number, read within
// the size of the block the data came in (text from another process need not be terminated).
BOOL ReadDroppedNumber(COleDataObject* data, int* number);

// A global block with the number as "%d" text and its terminating zero (the data source takes it).
HGLOBAL MakeNumberText(int number);
