// The picture button's look: check mode first, then the inverted look, then the plain button.
#include "hubvane/ButtonLook.h"

ButtonLook ChooseButtonLook(const ButtonState& s)
{
    if (s.checkMode) {
        if (s.disabled)
            return {ButtonPicture::Disabled, ButtonTextColour::Disabled};
        if (s.on)
            return {ButtonPicture::Pressed, ButtonTextColour::Hot};
        return {ButtonPicture::Normal, ButtonTextColour::Text};
    }
    if (s.invertedLook) {
        if (s.hover || s.on || s.pressed)
            return {ButtonPicture::Normal, ButtonTextColour::Text};
        if (s.disabled)
            return {ButtonPicture::Disabled, ButtonTextColour::Disabled};
        return {ButtonPicture::Hot, ButtonTextColour::Hot};
    }
    if (s.on)
        return {ButtonPicture::Pressed, ButtonTextColour::Text};
    if (s.pressed)
        return {ButtonPicture::Pressed, ButtonTextColour::Hot};
    if (s.hover)
        return {ButtonPicture::Hot, ButtonTextColour::Hot};
    if (s.disabled)
        return {ButtonPicture::Disabled, ButtonTextColour::Disabled};
    return {ButtonPicture::Normal, ButtonTextColour::Text};
}
