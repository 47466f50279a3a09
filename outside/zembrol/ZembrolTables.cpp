// The driver properties that the simulated devices answer, one row a property.
#include "outside/zembrol/PropertyStore.h"

namespace standin {

const PropertyRow kPropertyRows[] = {
    // kind    name                            value              channel                change default
    {kRender,  L"VirtualSurroundEffectControl", ValueForm::Int,   ChannelForm::Surround, 2, "0"},
    {kRender,  L"Enable_EQ_GFX",               ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider1",                  ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider2",                  ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider3",                  ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider4",                  ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider5",                  ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider6",                  ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider7",                  ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider8",                  ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider9",                  ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"EQ_Slider10",                 ValueForm::Int,    ChannelForm::None,     2, "0"},
    {kRender,  L"VolumeScalarControl",         ValueForm::Float,  ChannelForm::Level,    0, "1"},
    {kCapture, L"Enable_ENC_LFX",              ValueForm::Int,    ChannelForm::None,     1, "0"},
    {kCapture, L"MuteControl",                 ValueForm::Int,    ChannelForm::None,     1, "0"},
    {kCapture, L"AAMuteControl",               ValueForm::Int,    ChannelForm::None,     1, "0"},
    {kCapture, L"VolumeScalarControl",         ValueForm::Float,  ChannelForm::Level,    0, "1"},
    {kCapture, L"AAVolumeScalarControl",       ValueForm::Float,  ChannelForm::Level,    0, "1"},
};

const size_t kPropertyRowCount = sizeof(kPropertyRows) / sizeof(kPropertyRows[0]);

}  // namespace standin
