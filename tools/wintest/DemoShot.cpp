// demoshot <file.png>: saves the screen as a PNG file; the demo calls it under Wine.
#include "tools/wintest/Screenshot.h"

#include <cstdio>
#include <cstdlib>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        fwprintf(stderr, L"usage: demoshot <file.png>\n");
        return 2;
    }
    if (!wintest::SaveScreenshot(argv[1])) {
        fwprintf(stderr, L"demoshot: could not save %ls\n", argv[1]);
        return 1;
    }
    return 0;
}
