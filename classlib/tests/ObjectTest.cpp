// Run-time class information: base-class walks and creation by class name.
#include "classlib/Afx.h"

#include <gtest/gtest.h>

namespace {

class CNamedHeader : public CHeaderCtrl
{
    DECLARE_DYNCREATE(CNamedHeader)
};

IMPLEMENT_DYNCREATE(CNamedHeader, CHeaderCtrl)

TEST(ObjectTest, KindsWalkTheBaseClasses)
{
    CDialog dialog;
    struct Case
    {
        const char* name;
        const CRuntimeClass* kind;
        bool expected;
    } cases[] = {
        {"own class", RUNTIME_CLASS(CDialog), true},
        {"base class", RUNTIME_CLASS(CWnd), true},
        {"root", RUNTIME_CLASS(CObject), true},
        {"unrelated", RUNTIME_CLASS(CHeaderCtrl), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialog.IsKindOf(c.kind) != FALSE, c.expected);
    }
    EXPECT_STREQ(dialog.GetRuntimeClass()->m_lpszClassName, "CDialog");
}

TEST(ObjectTest, CreatableClassesAreMadeByName)
{
    CObject* made = CRuntimeClass::CreateObject(L"CNamedHeader");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CHeaderCtrl)));
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CNamedHeader));
    delete made;
    EXPECT_EQ(CRuntimeClass::FromName("CDialog"), nullptr);  // declared without creation
    EXPECT_EQ(CRuntimeClass::CreateObject(L"NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(static_cast<LPCSTR>(nullptr)), nullptr);
}

}  // namespace
