// The drag pictures of the key functions, in "skins\res_button\" of the library's folder.
#include "setting/controls/BitmapBtn.h"

namespace {

struct FunctionPicture
{
    int code;
    LPCWSTR picture;
};

// The names are the files' own, spaces included.
const FunctionPicture kPictures[] = {
    {20, L"Scroll Up-normal.jpg"},
    {21, L"Scroll Down-normal.jpg"},
    {23, L"previcus tract_normal.jpg"},
    {34, L"play pause_normal.jpg"},
    {35, L"volume up_normal.jpg"},
    {36, L"volume Down_normal.jpg"},
    {37, L"next track_normal.jpg"},
    {57, L"Quick launch _normal.jpg"},
    {80, L"Sniper DPI_normal.jpg"},
    {81, L"mute_normal.jpg"},
    {88, L"DoubleClick_normal.jpg"},
    {89, L"stop_normal.jpg"},
    {90, L"i k Mode 1_normal.jpg"},
    {91, L"i k Mode 2_normal.jpg"},
    {92, L"i k Mode 3_normal.jpg"},
    {93, L"i kb Mode 1_normal.jpg"},
    {94, L"i kb Mode 2_normal.jpg"},
    {95, L"i kb Mode 3_normal.jpg"},
    {96, L"i  Mode 1_normal.jpg"},
    {97, L"i  Mode 2_normal.jpg"},
    {98, L"i  Mode 3_normal.jpg"},
    {99, L"Mode 1_normal.jpg"},
    {100, L"Mode 2_normal.jpg"},
    {101, L"Mode 3_normal.jpg"},
    {103, L"Mode Up_normal.jpg"},
    {104, L"Mode Down_normal.jpg"},
    {105, L"Mode cycle_normal.jpg"},
    {106, L"DPI Cycle-normal.jpg"},
    {107, L"Dpi 1-normal.jpg"},
    {108, L"Dpi 2-normal.jpg"},
    {109, L"Dpi 3-normal.jpg"},
    {110, L"Dpi 4-normal.jpg"},
    {112, L"Left Click-normal.jpg"},
    {113, L"Right Click_normal .jpg"},
    {114, L"Wheel Click-normal.jpg"},
    {115, L"Forward-normal.jpg"},
    {116, L"Backward-normal.jpg"},
    {117, L"DpiUp-normal.jpg"},
    {118, L"DpiDown-normal.jpg"},
    {120, L"ModeSwithM1.jpg"},
    {121, L"ModeSwithM2.jpg"},
    {122, L"ModeSwithM3.jpg"},
};

}  // namespace

LPCWSTR KeyFunctionPicture(int code)
{
    for (const FunctionPicture& row : kPictures)
        if (row.code == code)
            return row.picture;
    return nullptr;
}
