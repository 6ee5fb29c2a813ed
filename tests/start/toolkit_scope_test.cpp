// The toolkit's start and end, in a program whose main starts nothing before its tests.

#include <windows.h>

#include "platform/application.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace quill;

bool ErrorHandlerInstalled() {
    return static_cast<bool>(platform::Application().OnException);
}

TEST(ToolkitScope, HoldsTheThemeManagerAndTheErrorHandlerForItsLength) {
    EXPECT_FALSE(ThemeManager);
    EXPECT_THROW(ThemeManager->GetDarkTheme(), std::logic_error) << "used before the start";
    EXPECT_FALSE(ErrorHandlerInstalled());
    {
        const FXToolkitScope Toolkit;
        ASSERT_TRUE(ThemeManager);
        EXPECT_EQ(ThemeManager->GetFormFont(), L"Segoe UI");
        EXPECT_TRUE(ErrorHandlerInstalled());
        ThemeManager->SetAccentColor(0x123456);
        EXPECT_THROW(FXToolkitScope Second, std::logic_error);
        ASSERT_TRUE(ThemeManager) << "a refused second start leaves the first in place";
        EXPECT_EQ(ThemeManager->GetAccentColor(), 0x123456u);
    }
    EXPECT_FALSE(ThemeManager);
    EXPECT_THROW(ThemeManager->GetDarkTheme(), std::logic_error) << "used after the end";
    EXPECT_FALSE(ErrorHandlerInstalled());

    const FXToolkitScope Again;
    ASSERT_TRUE(ThemeManager);
    EXPECT_TRUE(ThemeManager->GetAutoAccentColor()) << "a new start begins afresh";
}

} // namespace
