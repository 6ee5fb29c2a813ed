/*
 * Checks the colour arithmetic, the classes that hold theme colours, and how those classes report
 * changes to an owner. A set holds light and dark values together, while a single set is loaded
 * from it for one theme. Setters notify the owner through UpdateTheme, and Assign works through
 * the same setters, so copying notifies as well. The system colour resolver is state shared by the
 * whole process; the test that replaces it has to put it back.
 */
#include "toolkit/theme/colors.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quill;

namespace {

// Keeps the argument of each UpdateTheme call, so a test can check both how often and with what
// value it was notified. It is not a TComponent, so it has no loading state that could hold a
// notification back.
struct RecordingOwner : IFXComponent {
    std::vector<bool> Calls;
    void UpdateTheme(bool UpdateChildren) override { Calls.push_back(UpdateChildren); }
};

// Gives each index its own value with three different channels. The + 1 keeps index 0 from
// resolving to black, and index 1 gives 0x020406.
TColor FakeSysColor(int Index) {
    return 0x00010203u * static_cast<TColor>(Index + 1);
}

} // namespace

// Red and blue change places between the two formats: 0xD47800 has red 0 and blue 0xD4, which
// becomes 0x0078D4 behind the alpha byte. The top byte of the source is dropped, even when it
// marks a system colour.
TEST(Colors, Encodings) {
    EXPECT_EQ(ColorToARGB(0x00D47800, 0x80), 0x800078D4u);
    EXPECT_EQ(ColorToARGB(0xFF000005, 255), 0xFF050000u) << "system colors are not resolved";
    EXPECT_EQ(GetARGBRed(0x11223344), 0x22);
    EXPECT_EQ(GetARGBGreen(0x11223344), 0x33);
    EXPECT_EQ(GetARGBBlue(0x11223344), 0x44);

    // Fractions are rounded, not cut: 25 percent is 63.75 and gives 64, 10 percent is 25.5 and
    // gives 26. Percentages outside 0 to 100 are clamped.
    const struct {
        FXPercent P;
        int Alpha;
    } Cases[] = {{0, 0}, {100, 255}, {50, 128}, {25, 64}, {-5, 0}, {250, 255}, {10, 26}};
    for (const auto& C : Cases)
        EXPECT_EQ(PercentToAlpha(C.P), C.Alpha) << C.P;
}

TEST(Colors, ArithmeticTable) {
    EXPECT_EQ(ChangeColorLight(0xF3F3F3, 25), 0xFFFFFFu);
    EXPECT_EQ(ChangeColorLight(0x202020, -40), 0u);
    EXPECT_EQ(ChangeColorLight(0x102030, 5), 0x152535u);
    EXPECT_EQ(ColorBlend(0x000000, 0xFFFFFF, 100), 0x646464u);
    // A weight of 256 lies outside 0 to 255 and leaves the first colour unchanged instead of being
    // clamped to the second.
    EXPECT_EQ(ColorBlend(0x123456, 0xFEDCBA, 256), 0x123456u);
    EXPECT_EQ(ColorBlend(0x123456, 0xFEDCBA, 0), 0x123456u);
    EXPECT_EQ(ColorBlend(0x123456, 0xFEDCBA, 255), 0xFEDCBAu);
    // Blending down: the truncation goes toward zero, so a channel never undershoots To.
    EXPECT_EQ(ColorBlend(0xFFFFFF, 0x000000, 1), 0xFEFEFEu);
    // Brightness is the plain mean of the three channels without weights: 255 / 3 = 85.
    EXPECT_EQ(GetColorBrightness(0x0000FF), 85);
    EXPECT_EQ(GetColorBrightness(0xFF000000 | 0xFFFFFF), 255) << "brightness reads the raw bytes";
    EXPECT_EQ(ColorToGrayscale(0x0000FF), 0x555555u);
    EXPECT_EQ(GetContrastTextColor(0x202020), 0xF3F3F3u);
    EXPECT_EQ(GetContrastTextColor(0xF3F3F3), 0x202020u);
    EXPECT_EQ(GetContrastTextColor(0x969696), 0xF3F3F3u) << "150 still counts as dark";
    EXPECT_EQ(GetContrastTextColor(0x979797), 0x202020u);
}

TEST(Colors, SystemColorsResolvedBeforeArithmetic) {
    SetSystemColorResolver(FakeSysColor);
    // The low byte is the index passed to the resolver. The calls after it work on 0x020406:
    // adding 1 gives 0x030507, and the mean of 2, 4 and 6 is 4.
    EXPECT_EQ(ColorToRGB(0xFF000001), 0x00020406u);
    EXPECT_EQ(ChangeColorLight(0xFF000001, 1), 0x00030507u);
    EXPECT_EQ(ColorToGrayscale(0xFF000001), 0x00040404u);
    // The resolver outlives this test, so the fake must be removed before another test asks for a
    // system colour. The EXPECT checks above do not leave the function when they fail, so this
    // line is still reached.
    SetSystemColorResolver(nullptr);
}

// Defaults depend on how a set is built. Passing true swaps the interior colours in as
// backgrounds, and state sets with an owner start at 0 where those without one start with the grey
// defaults. Role 1 is the foreground and role 3 the interior.
TEST(ColorSets, ConstructorDefaults) {
    const FXColorSets Plain;
    EXPECT_EQ(Plain.GetAccent(), 0xD47800u);
    EXPECT_EQ(Plain.GetLightBackGround(), 0xF3F3F3u);
    EXPECT_EQ(Plain.GetDarkBackGround(), 0x202020u);
    EXPECT_EQ(Plain.GetLightForeGround(), 0x1B1B1Au);
    EXPECT_EQ(Plain.GetDarkForeGround(), 0xFFFFFFu);
    EXPECT_FALSE(Plain.GetEnabled());
    const FXColorSets Focus(true);
    EXPECT_EQ(Focus.GetLightBackGround(), 0xFBFBFBu);
    EXPECT_EQ(Focus.GetDarkBackGround(), 0x2B2B2Bu);

    const FXCompleteColorSets Complete;
    EXPECT_EQ(Complete.GetLightBackGroundInterior(), 0xFBFBFBu);
    EXPECT_EQ(Complete.GetDarkBackGroundInterior(), 0x2B2B2Bu);
    EXPECT_EQ(Complete.GetRoleColor(3, true), 0x2B2B2Bu);
    EXPECT_EQ(Plain.GetRoleColor(3, true), 0u) << "only complete sets have an interior";
    EXPECT_EQ(Plain.GetRoleColor(1, false), 0x1B1B1Au);

    const FXColorSet Single;
    EXPECT_EQ(Single.GetAccent(), 0xD47800u);
    EXPECT_EQ(Single.GetBackGround(), 0u);

    RecordingOwner Owner;
    const FXColorStateSets Owned(&Owner);
    const FXColorStateSets Unowned;
    for (bool Dark : {false, true})
        for (bool Fore : {false, true})
            for (FXControlState S :
                 {FXControlState::None, FXControlState::Hover, FXControlState::Press})
                EXPECT_EQ(Owned.GetColor(Dark, Fore, S), 0u);
    EXPECT_EQ(Owned.GetAccent(), 0u);
    EXPECT_EQ(Unowned.GetColor(false, false, FXControlState::Press), 0x757575u);
    EXPECT_EQ(Unowned.GetColor(false, true, FXControlState::Press), 0x878787u);
    EXPECT_EQ(Unowned.GetColor(true, true, FXControlState::Press), 0xCECECEu);
    EXPECT_EQ(Unowned.GetColor(true, false, FXControlState::Hover), 0xB7B5B3u);

    const FXSingleColorStateSets Gray;
    EXPECT_EQ(Gray.GetColor(true, FXControlState::Press), 0x8D8987u);
    EXPECT_EQ(FXSingleColorStateSets(&Owner).GetColor(false, FXControlState::None), 0u);
    // Building a set for an owner must not notify it.
    EXPECT_TRUE(Owner.Calls.empty());
}

// Loading picks one theme's half of a pair and can be repeated with the other half on the same
// object. The state sets are loaded from temporaries that are gone by the next statement, so the
// values read afterwards must have been copied.
TEST(ColorSets, LoadingBetweenThemes) {
    FXCompleteColorSets Both;
    FXCompleteColorSet Dark(Both, true);
    EXPECT_EQ(Dark.GetBackGround(), 0x202020u);
    EXPECT_EQ(Dark.GetForeGround(), 0xFFFFFFu);
    EXPECT_EQ(Dark.GetBackGroundInterior(), 0x2B2B2Bu);
    Dark.LoadFrom(Both, false);
    EXPECT_EQ(Dark.GetRoleColor(2), 0xF3F3F3u);
    EXPECT_EQ(Dark.GetRoleColor(3), 0xFBFBFBu);

    FXSingleColorStateSet States(1, 2, 3);
    States.SetAccent(0xABCDEF);
    States.LoadColors(FXSingleColorStateSets(), true);
    EXPECT_EQ(States.GetAccent(), 0xABCDEFu) << "the accent is not copied";
    EXPECT_EQ(States.GetColor(FXControlState::Hover), 0xB7B5B3u);

    FXColorStateSet Draw(FXColorStateSets(), true);
    EXPECT_EQ(Draw.GetAccent(), 0xD47800u);
    EXPECT_EQ(Draw.GetColor(true, FXControlState::Press), 0xCECECEu);
    EXPECT_EQ(Draw.GetColor(false, FXControlState::None), 0xA29F9Du);
}

TEST(ColorSets, OwnerNotifiedOnEditsAndAssign) {
    RecordingOwner Owner;
    FXColorSets Custom(&Owner);
    Custom.SetEnabled(true);
    Custom.SetEnabled(true);
    EXPECT_EQ(Owner.Calls.size(), 1u) << "writing the same Enabled value is no change";
    Custom.SetDarkBackGround(0x111111);
    // Both entries are true: each change asks the owner to update its children too.
    EXPECT_EQ(Owner.Calls, (std::vector<bool>{true, true}));

    // Assign copies by published name, across classes, through the setters.
    FXCompleteColorSets Source;
    Source.SetLightForeGround(0x010203);
    Owner.Calls.clear();
    Custom.Assign(Source);
    EXPECT_EQ(Custom.GetLightForeGround(), 0x010203u);
    // The 0x111111 set above is overwritten by the source's default, since Assign copies defaults
    // as well as edited values.
    EXPECT_EQ(Custom.GetDarkBackGround(), 0x202020u);
    EXPECT_FALSE(Custom.GetEnabled());
    // A lower bound: it covers the accent and the four light and dark colours without fixing the
    // exact number of calls.
    EXPECT_GE(Owner.Calls.size(), 5u);

    FXCompleteColorSet Draw;
    Draw.SetBackGroundInterior(0x777777);
    // The target has no interior, so that value is passed over without an error, and the names
    // both classes have are still copied.
    FXColorSet Narrow;
    Narrow.Assign(Draw);
    EXPECT_EQ(Narrow.GetAccent(), 0xD47800u);
    FXCompleteColorSet Wide;
    Wide.Assign(Draw);
    EXPECT_EQ(Wide.GetBackGroundInterior(), 0x777777u);
    // Unrelated names copy nothing but what they share.
    FXSingleColorStateSet States(4, 5, 6);
    States.Assign(FXColorSets());
    EXPECT_EQ(States.GetAccent(), 0xD47800u);
    EXPECT_EQ(States.GetNone(), 4u);
}

// Hover moves 15 and pressed 30 toward the other side: 0x20 becomes 0x2F and 0x3E, while the text
// goes from 0xFF to 0xF0 and 0xE1. On the light bar hover rises instead, 243 + 15 clamped to 255,
// and pressed falls to 243 - 30 = 213, or 0xD5.
TEST(Colors, TitleBarColorsFollowBrightness) {
    // Dark background, light text: text dims by 30, hover moves by half of that.
    const FXTitleBarColors Dark = GetTitleBarColors(0x202020, 0xFFFFFF);
    EXPECT_EQ(Dark.InactiveBackgroundColor, 0x202020u);
    EXPECT_EQ(Dark.ButtonHoverBackgroundColor, 0x2F2F2Fu) << "lighter, not darker";
    EXPECT_EQ(Dark.ButtonPressedBackgroundColor, 0x3E3E3Eu);
    EXPECT_EQ(Dark.ButtonHoverForegroundColor, 0xF0F0F0u);
    EXPECT_EQ(Dark.ButtonPressedForegroundColor, 0xE1E1E1u);
    EXPECT_EQ(Dark.InactiveForegroundColor, 0xE1E1E1u);
    const FXTitleBarColors Light = GetTitleBarColors(0xF3F3F3, 0x1B1B1A);
    EXPECT_EQ(Light.ButtonHoverBackgroundColor, 0xFFFFFFu);
    EXPECT_EQ(Light.ButtonPressedBackgroundColor, 0xD5D5D5u);
    EXPECT_EQ(Light.InactiveForegroundColor, 0x393938u);
}

namespace {

// Both a component and a theme owner, so a colour set can find out through its owner that loading
// is in progress.
struct ThemedComponent : platform::TComponent, IFXComponent {
    ThemedComponent() : platform::TComponent(nullptr) {}
    int Updates = 0;
    void UpdateTheme(bool) override { ++Updates; }
};

} // namespace

TEST(ColorSets, QuietWhileTheOwnerIsLoadingAndReachableByName) {
    ThemedComponent Owner;
    FXCompleteColorSets Custom(&Owner);
    Owner.BeginLoading();
    Custom.SetAccent(0x123456);
    Custom.SetEnabled(true);
    EXPECT_EQ(Owner.Updates, 0) << "a form being read is not repainted";
    Owner.EndLoading();
    Custom.SetAccent(0x654321);
    // Exactly one update also shows that the two edits made while loading were not saved up and
    // delivered at the end.
    EXPECT_EQ(Owner.Updates, 1);

    // Property names are matched without regard to case. A colour travels as a long long, which is
    // the type std::get has to ask for below.
    ASSERT_TRUE(platform::SetPropValue(Custom, L"darkbackgroundinterior", 0x0A0B0CLL));
    EXPECT_EQ(Custom.GetDarkBackGroundInterior(), 0x0A0B0Cu);
    EXPECT_EQ(std::get<long long>(*platform::GetPropValue(Custom, L"Accent")), 0x654321);
    EXPECT_EQ(std::get<bool>(*platform::GetPropValue(Custom, L"Enabled")), true);
    EXPECT_FALSE(platform::GetPropValue(FXColorSet(), L"Enabled").has_value())
        << "single sets have no Enabled";

    FXColorSets Target;
    // The cast selects the overload for a general source. That one has to find out at run time
    // whether the object holds colours, and throws for the component, which does not.
    Target.Assign(static_cast<const platform::TPersistent*>(&Custom));
    EXPECT_EQ(Target.GetAccent(), 0x654321u);
    EXPECT_THROW(Target.Assign(static_cast<const platform::TPersistent*>(&Owner)),
                 platform::EConvertError);
}
