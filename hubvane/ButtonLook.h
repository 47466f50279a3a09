// Which state picture and text colour a launcher picture button draws, from its state alone.
#pragma once

enum class ButtonPicture
{
    Normal,
    Hot,
    Pressed,
    Disabled
};
enum class ButtonTextColour
{
    Text,
    Hot,
    Disabled
};

struct ButtonState
{
    bool checkMode = false;
    bool invertedLook = false;  // the hot picture rests, the normal one shows activity
    bool on = false;            // the check state
    bool pressed = false;
    bool hover = false;
    bool disabled = false;
};

struct ButtonLook
{
    ButtonPicture picture;
    ButtonTextColour colour;
};

ButtonLook ChooseButtonLook(const ButtonState& state);
