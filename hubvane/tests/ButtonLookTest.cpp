// The picture button's choice of state picture and text colour.
#include "hubvane/ButtonLook.h"

#include <gtest/gtest.h>

namespace {

using P = ButtonPicture;
using C = ButtonTextColour;

struct LookCase
{
    const char* name;
    ButtonState state;
    ButtonPicture picture;
    ButtonTextColour colour;
};

ButtonState State(bool check, bool inverted, bool on, bool pressed, bool hover, bool disabled)
{
    ButtonState s;
    s.checkMode = check;
    s.invertedLook = inverted;
    s.on = on;
    s.pressed = pressed;
    s.hover = hover;
    s.disabled = disabled;
    return s;
}

TEST(ChooseButtonLook, Table)
{
    //                                              check  inv    on     press  hover  disab
    const LookCase cases[] = {
        {"plain resting", State(false, false, false, false, false, false), P::Normal, C::Text},
        {"plain hover", State(false, false, false, false, true, false), P::Hot, C::Hot},
        {"plain pressed beats hover", State(false, false, false, true, true, false), P::Pressed, C::Hot},
        {"plain on beats pressed", State(false, false, true, true, false, false), P::Pressed, C::Text},
        {"plain disabled", State(false, false, false, false, false, true), P::Disabled, C::Disabled},
        {"plain hover beats disabled", State(false, false, false, false, true, true), P::Hot, C::Hot},
        {"check off ignores hover", State(true, false, false, false, true, false), P::Normal, C::Text},
        {"check on", State(true, false, true, false, false, false), P::Pressed, C::Hot},
        {"check disabled beats on", State(true, false, true, false, false, true), P::Disabled, C::Disabled},
        {"check beats inverted", State(true, true, false, false, false, false), P::Normal, C::Text},
        {"inverted resting shows hot", State(false, true, false, false, false, false), P::Hot, C::Hot},
        {"inverted hover shows normal", State(false, true, false, false, true, false), P::Normal, C::Text},
        {"inverted pressed shows normal", State(false, true, false, true, false, false), P::Normal, C::Text},
        {"inverted disabled", State(false, true, false, false, false, true), P::Disabled, C::Disabled},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonLook look = ChooseButtonLook(c.state);
        EXPECT_EQ(look.picture, c.picture);
        EXPECT_EQ(look.colour, c.colour);
    }
}

}  // namespace
