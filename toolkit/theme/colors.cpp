/*
 * Holds the colour arithmetic and the colour set classes of the theme. The free functions resolve
 * system colours through an installed resolver, then lighten, blend or derive title bar colours
 * from plain RGB. The classes come in pairs: one keeps light and dark values together, the other
 * holds the values of one theme, loaded from the first by a dark flag. Each class describes its
 * colours in a static list from ColorProperties, and FXPersistentColor builds both the published
 * property table and the copying by name from that list. Changes made through StoreAndNotify or
 * SetEnabledValue reach the owner as a theme update, while the load methods write the fields
 * silently.
 */
#include "toolkit/theme/colors.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>
#include <memory>

namespace quill {

namespace {

// Shared by the whole program. While it is null, ColorToRGB turns system colours into 0.
TSystemColorResolver SystemColorResolver = nullptr;

int ClampByte(int Value) {
    return std::clamp(Value, 0, 255);
}

// Compares the sizes first, because the three-iterator std::equal would otherwise read past a
// shorter B. Case is ignored one character at a time.
bool SameName(std::wstring_view A, std::wstring_view B) {
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(),
                      [](wchar_t X, wchar_t Y) { return std::towlower(X) == std::towlower(Y); });
}

// A published property of class C read and written through two of its members.
template <typename C, TColor (C::*Getter)() const, void (C::*Setter)(TColor)>
constexpr FXPersistentColor::TColorProperty ColorProp(std::wstring_view Name) {
    // The members are template arguments, so the lambdas capture nothing and the entry can be a
    // compile-time constant. The casts are unchecked: an entry may be used only on an object that
    // really is a C.
    return {
        Name, false,
        [](const FXPersistentColor& Object) { return (static_cast<const C&>(Object).*Getter)(); },
        [](FXPersistentColor& Object, TColor Value) { (static_cast<C&>(Object).*Setter)(Value); }};
}

template <typename C>
constexpr FXPersistentColor::TColorProperty EnabledProp() {
    // Enabled travels as a colour of 1 or 0 so that it fits the same getter and setter types; the
    // true flag tells Properties to publish it as a boolean.
    return {L"Enabled", true,
            [](const FXPersistentColor& Object) {
                return TColor(static_cast<const C&>(Object).GetEnabled() ? 1 : 0);
            },
            [](FXPersistentColor& Object, TColor Value) {
                static_cast<C&>(Object).SetEnabled(Value != 0);
            }};
}

template <typename C, int Index>
constexpr FXPersistentColor::TColorProperty StateProp(std::wstring_view Name) {
    // Index is fixed at compile time, which gives each array element a named property without a
    // getter and setter pair of its own.
    return {Name, false,
            [](const FXPersistentColor& Object) {
                return static_cast<const C&>(Object).GetStateColor(Index);
            },
            [](FXPersistentColor& Object, TColor Value) {
                static_cast<C&>(Object).SetStateColor(Index, Value);
            }};
}

// The result is added to an offset into groups of three colours, so a state passed here must have
// a value from 0 to 2, in the order none, hover, press.
int StateIndex(FXControlState State) {
    return static_cast<int>(State);
}

} // namespace

std::uint8_t PercentToAlpha(FXPercent P) {
    // NaN fails every comparison, so std::clamp would pass it through to the cast.
    if (std::isnan(P))
        return 255;
    // Below 0 counts as 0 and above 100 as 100. In the default rounding mode 50 gives 127.5, a tie
    // that goes to the even 128.
    const double Fraction = std::clamp(static_cast<double>(P) / 100.0, 0.0, 1.0);
    return static_cast<std::uint8_t>(std::nearbyint(Fraction * 255.0));
}

void SetSystemColorResolver(TSystemColorResolver Resolver) {
    SystemColorResolver = Resolver;
}

// Takes a snapshot: the result does not follow later changes of the system colours, so it has to
// be loaded again after one.
FXHighContrastColors LoadHighContrastColors() {
    // The indices of the system's colour table (COLOR_WINDOW and so on).
    auto System = [](int Index) { return ColorToRGB(0xFF000000u | static_cast<TColor>(Index)); };
    FXHighContrastColors C;
    C.Window = System(5);
    C.WindowText = System(8);
    C.ButtonFace = System(15);
    C.ButtonText = System(18);
    C.Highlight = System(13);
    C.HighlightText = System(14);
    C.GrayText = System(17);
    C.HotLight = System(26);
    return C;
}

TColor ColorToRGB(TColor Color) {
    // Only the low byte, the index, goes to the resolver, and its answer is cut to 24 bits like an
    // ordinary colour, so callers get no flag bits either way.
    if (IsSystemColor(Color))
        return SystemColorResolver ? (SystemColorResolver(Color & 0xFF) & 0xFFFFFF) : 0;
    return Color & 0xFFFFFF;
}

// Adds the same amount to each channel, so a grey of 32 with 30 becomes 62, and a channel of 250
// stops at 255. Once a channel is clamped the change cannot be undone by the opposite amount.
TColor ChangeColorLight(TColor Color, int Amount) {
    const TColor C = ColorToRGB(Color);
    // Beyond +-255 every channel ends at the same bound; clamping first keeps the sum in range.
    Amount = std::clamp(Amount, -255, 255);
    return MakeColor(ClampByte(ColorRed(C) + Amount), ClampByte(ColorGreen(C) + Amount),
                     ClampByte(ColorBlue(C) + Amount));
}

// The plain mean of the channels, rounded down. The colour is not resolved here, so a system
// colour must go through ColorToRGB first.
int GetColorBrightness(TColor Color) {
    return (ColorRed(Color) + ColorGreen(Color) + ColorBlue(Color)) / 3;
}

TColor ColorToGrayscale(TColor Color) {
    const TColor C = ColorToRGB(Color);
    const int M = (ColorRed(C) + ColorGreen(C) + ColorBlue(C)) / 3;
    return MakeColor(M, M, M);
}

TColor GetContrastTextColor(TColor Color) {
    // A mean of exactly 150 still gets the light text; 151 is the first to get the dark one.
    return GetColorBrightness(Color) <= 150 ? 0xF3F3F3 : 0x202020;
}

// Amount 0 gives From and 255 gives To. Only the low byte counts, so 256 acts as 0 and -1 as 255.
TColor ColorBlend(TColor From, TColor To, int Amount) {
    const int A = Amount & 0xFF;
    // Multiplies before dividing to keep the fraction. From 200 to 100 with A = 128 this is 200 +
    // (-12800 / 255) = 200 - 50 = 150, as integer division drops the remainder towards zero.
    auto Mix = [A](int F, int T) { return ClampByte(F + (T - F) * A / 255); };
    return MakeColor(Mix(ColorRed(From), ColorRed(To)), Mix(ColorGreen(From), ColorGreen(To)),
                     Mix(ColorBlue(From), ColorBlue(To)));
}

// Derives the states from one background and one foreground. Each is shifted away from its own end
// of the scale: white text has D = -30 and H = -15, so it becomes 240 under the pointer and 225
// when pressed or inactive. A background grey of 32 has P = 30 and becomes 62 when pressed.
FXTitleBarColors GetTitleBarColors(TColor B, TColor F) {
    const int D = GetColorBrightness(F) >= 100 ? -30 : 30;
    const int H = D / 2;
    const int P = GetColorBrightness(B) >= 100 ? -30 : 30;
    FXTitleBarColors C;
    C.BackgroundColor = C.InactiveBackgroundColor = B;
    C.ButtonBackgroundColor = C.ButtonInactiveBackgroundColor = B;
    // Lighter under the pointer in either theme: a darker box would sink into a dark bar.
    C.ButtonHoverBackgroundColor = ChangeColorLight(B, std::abs(H));
    C.ButtonPressedBackgroundColor = ChangeColorLight(B, P);
    C.ForegroundColor = C.ButtonForegroundColor = F;
    C.ButtonHoverForegroundColor = ChangeColorLight(F, H);
    C.InactiveForegroundColor = C.ButtonInactiveForegroundColor = C.ButtonPressedForegroundColor =
        ChangeColorLight(F, D);
    return C;
}

// Uses the system's colours unchanged, since a calculated shade would fall outside the palette the
// user chose for contrast. Each background is paired with a text colour meant for it, so the two
// must be changed together.
FXTitleBarColors GetHighContrastTitleBarColors(const FXHighContrastColors& S) {
    FXTitleBarColors C;
    C.BackgroundColor = C.InactiveBackgroundColor = S.Window;
    C.ButtonBackgroundColor = C.ButtonInactiveBackgroundColor = S.Window;
    C.ButtonHoverBackgroundColor = C.ButtonPressedBackgroundColor = S.Highlight;
    C.ForegroundColor = C.ButtonForegroundColor = S.WindowText;
    C.ButtonHoverForegroundColor = C.ButtonPressedForegroundColor = S.HighlightText;
    C.InactiveForegroundColor = C.ButtonInactiveForegroundColor = S.GrayText;
    return C;
}

// FXPersistentColor

void FXPersistentColor::Assign(const platform::TPersistent* Source) {
    // The cast gives null for a null Source as well as for another class, and both then go to the
    // base class.
    if (const auto* Colors = dynamic_cast<const FXPersistentColor*>(Source))
        Assign(*Colors);
    else
        platform::TPersistent::Assign(Source);
}

const platform::TPropertyTable& FXPersistentColor::Properties() const {
    // One table per class, made on first use from its list.
    static std::map<const TColorProperty*, std::unique_ptr<platform::TPropertyTable>> Tables;
    const auto List = ColorProperties();
    // The address of the static list identifies the class. An override of ColorProperties must
    // therefore return the same lasting array on each call; a class without an override shares its
    // parent's table.
    auto& Table = Tables[List.data()];
    if (!Table) {
        std::vector<platform::TPropInfo> Infos;
        for (const TColorProperty& P : List) {
            platform::TPropInfo Info;
            Info.Name = std::wstring(P.Name);
            Info.Kind = P.IsBoolean ? platform::TPropKind::Boolean : platform::TPropKind::Integer;
            Info.Get = [Get = P.Get, Boolean = P.IsBoolean](const platform::TPersistent& Object) {
                // The reference cast throws std::bad_cast if the object is not a colour set at
                // all, before the unchecked cast inside the entry is reached.
                const TColor Value = Get(dynamic_cast<const FXPersistentColor&>(Object));
                return Boolean ? platform::TPropValue(Value != 0)
                               : platform::TPropValue(static_cast<long long>(Value));
            };
            Info.Set = [Set = P.Set, Boolean = P.IsBoolean](platform::TPersistent& Object,
                                                            const platform::TPropValue& Value) {
                // A boolean is reduced to 1 or 0 here, the form the setter of EnabledProp expects.
                Set(dynamic_cast<FXPersistentColor&>(Object),
                    Boolean ? TColor(platform::detail::FromPropValue<bool>(Value) ? 1 : 0)
                            : platform::detail::FromPropValue<TColor>(Value));
            };
            Infos.push_back(std::move(Info));
        }
        // The class list is laid over the properties of TPersistent only. Intermediate colour
        // classes are not consulted, so each list must name its inherited colours itself.
        Table = std::make_unique<platform::TPropertyTable>(
            &platform::TPersistent::ClassProperties(), std::move(Infos));
    }
    return *Table;
}

// Copies by property name, so different classes can be assigned to each other: a property without
// a counterpart is skipped and the target keeps its other values. From an FXColorSets to an
// FXColorSet only Accent matches, because the names of the light and dark colours differ from
// BackGround and ForeGround; LoadFrom is the way to pick a theme.
void FXPersistentColor::Assign(const FXPersistentColor& Source) {
    if (&Source == this)
        return;
    const auto Mine = ColorProperties();
    for (const TColorProperty& From : Source.ColorProperties()) {
        const auto To = std::find_if(Mine.begin(), Mine.end(), [&](const TColorProperty& P) {
            return SameName(P.Name, From.Name);
        });
        // Goes through the setter, so whatever a setter does besides storing happens for each
        // copied property.
        if (To != Mine.end())
            To->Set(*this, From.Get(Source));
    }
}

void FXPersistentColor::SetEnabledValue(bool Value) {
    // An unchanged value causes no theme update, unlike StoreAndNotify, which notifies even when
    // the colour is the same.
    if (FEnable == Value)
        return;
    FEnable = Value;
    NotifyOwner();
}

void FXPersistentColor::NotifyOwner() {
    // A set without an owner is just a holder of values and has nobody to tell.
    if (Owner == nullptr)
        return;
    // While a component is loading, its properties arrive one after another, and an update for
    // each would run on half-read settings. An owner that is not a TComponent is updated at once.
    if (const auto* Component = dynamic_cast<const platform::TComponent*>(Owner);
        Component && Component->IsLoading())
        return;
    Owner->UpdateTheme(true);
}

void FXPersistentColor::StoreAndNotify(TColor& Field, TColor Value) {
    // Stored before the notification, because the owner may read the colour back while it updates
    // its theme.
    Field = Value;
    NotifyOwner();
}

// FXColorSets

FXColorSets::FXColorSets(bool FocusControl) : FXColorSets(nullptr, FocusControl) {}

// Writes the fields directly, not through the setters, so an owner that may still be under
// construction gets no UpdateTheme call.
FXColorSets::FXColorSets(IFXComponent* AOwner, bool FocusControl) : FXPersistentColor(AOwner) {
    FAccent = DEFAULT_ACCENT_COLOR;
    FLightForeground = DEFAULT_LIGHT_FOREGROUND_COLOR;
    FDarkForeground = DEFAULT_DARK_FOREGROUND_COLOR;
    // FocusControl selects the interior shades as the ordinary background; the property names stay
    // the same.
    FLightBackground =
        FocusControl ? DEFAULT_LIGHT_BACKGROUND_INTERIOR : DEFAULT_LIGHT_BACKGROUND_COLOR;
    FDarkBackground =
        FocusControl ? DEFAULT_DARK_BACKGROUND_INTERIOR : DEFAULT_DARK_BACKGROUND_COLOR;
}

// Role 0 is the accent, which both themes share, 1 the foreground and 2 the background. An unknown
// role gives 0, which is also a valid colour, so callers cannot detect the error from the result.
TColor FXColorSets::GetRoleColor(int Role, bool DarkTheme) const {
    switch (Role) {
    case 0:
        return FAccent;
    case 1:
        return DarkTheme ? FDarkForeground : FLightForeground;
    case 2:
        return DarkTheme ? FDarkBackground : FLightBackground;
    default:
        return 0;
    }
}

std::span<const FXPersistentColor::TColorProperty> FXColorSets::ColorProperties() const {
    using C = FXColorSets;
    // Static so that the returned span outlives the call and its address can serve as the key in
    // Properties.
    static constexpr TColorProperty List[] = {
        EnabledProp<C>(),
        ColorProp<C, &C::GetAccent, &C::SetAccent>(L"Accent"),
        ColorProp<C, &C::GetLightBackGround, &C::SetLightBackGround>(L"LightBackGround"),
        ColorProp<C, &C::GetLightForeGround, &C::SetLightForeGround>(L"LightForeGround"),
        ColorProp<C, &C::GetDarkBackGround, &C::SetDarkBackGround>(L"DarkBackGround"),
        ColorProp<C, &C::GetDarkForeGround, &C::SetDarkForeGround>(L"DarkForeGround"),
    };
    return List;
}

// FXCompleteColorSets

FXCompleteColorSets::FXCompleteColorSets() : FXCompleteColorSets(nullptr) {}

// Passes false so that the ordinary background keeps its own shade; the interior shade gets
// separate fields here.
FXCompleteColorSets::FXCompleteColorSets(IFXComponent* AOwner) : FXColorSets(AOwner, false) {
    FLightBackgroundInterior = DEFAULT_LIGHT_BACKGROUND_INTERIOR;
    FDarkBackgroundInterior = DEFAULT_DARK_BACKGROUND_INTERIOR;
}

TColor FXCompleteColorSets::GetRoleColor(int Role, bool DarkTheme) const {
    // Adds role 3, the interior background, and leaves the other numbers to the base class.
    if (Role == 3)
        return DarkTheme ? FDarkBackgroundInterior : FLightBackgroundInterior;
    return FXColorSets::GetRoleColor(Role, DarkTheme);
}

std::span<const FXPersistentColor::TColorProperty> FXCompleteColorSets::ColorProperties() const {
    using C = FXCompleteColorSets;
    // Replaces the base class list, so the inherited entries are repeated. They name FXColorSets
    // because a pointer to an inherited member has the base class in its type, and a template
    // argument is not converted to the derived one.
    static constexpr TColorProperty List[] = {
        EnabledProp<FXColorSets>(),
        ColorProp<FXColorSets, &FXColorSets::GetAccent, &FXColorSets::SetAccent>(L"Accent"),
        ColorProp<FXColorSets, &FXColorSets::GetLightBackGround, &FXColorSets::SetLightBackGround>(
            L"LightBackGround"),
        ColorProp<FXColorSets, &FXColorSets::GetLightForeGround, &FXColorSets::SetLightForeGround>(
            L"LightForeGround"),
        ColorProp<FXColorSets, &FXColorSets::GetDarkBackGround, &FXColorSets::SetDarkBackGround>(
            L"DarkBackGround"),
        ColorProp<FXColorSets, &FXColorSets::GetDarkForeGround, &FXColorSets::SetDarkForeGround>(
            L"DarkForeGround"),
        ColorProp<C, &C::GetLightBackGroundInterior, &C::SetLightBackGroundInterior>(
            L"LightBackGroundInterior"),
        ColorProp<C, &C::GetDarkBackGroundInterior, &C::SetDarkBackGroundInterior>(
            L"DarkBackGroundInterior"),
    };
    return List;
}

// FXColorSet

FXColorSet::FXColorSet() : FXColorSet(static_cast<IFXComponent*>(nullptr)) {}

FXColorSet::FXColorSet(IFXComponent* AOwner) : FXPersistentColor(AOwner) {
    FAccent = DEFAULT_ACCENT_COLOR;
}

FXColorSet::FXColorSet(const FXColorSets& Colors, bool DarkColor)
    : FXColorSet(nullptr, Colors, DarkColor) {}

// No default accent is needed here, as LoadFrom fills all three colours.
FXColorSet::FXColorSet(IFXComponent* AOwner, const FXColorSets& Colors, bool DarkColor)
    : FXPersistentColor(AOwner) {
    LoadFrom(Colors, DarkColor);
}

// Copies the values of one theme, so later changes to Colors are not followed. The fields are
// written without telling the owner; a caller that wants a repaint has to ask for it.
void FXColorSet::LoadFrom(const FXColorSets& Colors, bool DarkColor) {
    FAccent = Colors.GetAccent();
    FBackground = DarkColor ? Colors.GetDarkBackGround() : Colors.GetLightBackGround();
    FForeground = DarkColor ? Colors.GetDarkForeGround() : Colors.GetLightForeGround();
}

// Uses the role numbers of FXColorSets, but without a theme flag, since the theme was chosen on
// loading.
TColor FXColorSet::GetRoleColor(int Role) const {
    switch (Role) {
    case 0:
        return FAccent;
    case 1:
        return FForeground;
    case 2:
        return FBackground;
    default:
        return 0;
    }
}

std::span<const FXPersistentColor::TColorProperty> FXColorSet::ColorProperties() const {
    using C = FXColorSet;
    static constexpr TColorProperty List[] = {
        ColorProp<C, &C::GetAccent, &C::SetAccent>(L"Accent"),
        ColorProp<C, &C::GetBackGround, &C::SetBackGround>(L"BackGround"),
        ColorProp<C, &C::GetForeGround, &C::SetForeGround>(L"ForeGround"),
    };
    return List;
}

// FXCompleteColorSet

FXCompleteColorSet::FXCompleteColorSet(const FXCompleteColorSets& Colors, bool DarkColor) {
    FAccent = DEFAULT_ACCENT_COLOR;
    LoadFrom(Colors, DarkColor);
}

// Hides the base version, as its parameter type differs. A call through an FXColorSet reference
// runs only the base version and leaves the interior colour as it was.
void FXCompleteColorSet::LoadFrom(const FXCompleteColorSets& Colors, bool DarkColor) {
    FXColorSet::LoadFrom(Colors, DarkColor);
    FBackgroundInterior =
        DarkColor ? Colors.GetDarkBackGroundInterior() : Colors.GetLightBackGroundInterior();
}

TColor FXCompleteColorSet::GetRoleColor(int Role) const {
    return Role == 3 ? FBackgroundInterior : FXColorSet::GetRoleColor(Role);
}

std::span<const FXPersistentColor::TColorProperty> FXCompleteColorSet::ColorProperties() const {
    using C = FXCompleteColorSet;
    // Has no Enabled entry, like FXColorSet, so assigning from a set that has one leaves this
    // object's flag alone.
    static constexpr TColorProperty List[] = {
        ColorProp<FXColorSet, &FXColorSet::GetAccent, &FXColorSet::SetAccent>(L"Accent"),
        ColorProp<FXColorSet, &FXColorSet::GetBackGround, &FXColorSet::SetBackGround>(
            L"BackGround"),
        ColorProp<FXColorSet, &FXColorSet::GetForeGround, &FXColorSet::SetForeGround>(
            L"ForeGround"),
        ColorProp<C, &C::GetBackGroundInterior, &C::SetBackGroundInterior>(L"BackGroundInterior"),
    };
    return List;
}

// FXSingleColorStateSets

FXSingleColorStateSets::FXSingleColorStateSets() {
    FAccent = DEFAULT_ACCENT_COLOR;
    // In both themes the hover shade is lighter than the resting one and the pressed shade darker.
    FLightNone = 0x8B8B8B;
    FLightHover = 0x9F9F9F;
    FLightPress = 0x757575;
    FDarkNone = 0xA29F9D;
    FDarkHover = 0xB7B5B3;
    FDarkPress = 0x8D8987;
}

FXSingleColorStateSets::FXSingleColorStateSets(IFXComponent* AOwner) : FXPersistentColor(AOwner) {}

TColor FXSingleColorStateSets::GetColor(bool DarkTheme, FXControlState State) const {
    switch (State) {
    case FXControlState::Hover:
        return DarkTheme ? FDarkHover : FLightHover;
    case FXControlState::Press:
        return DarkTheme ? FDarkPress : FLightPress;
    // Takes the resting state and also catches values outside the named states, so the result is
    // always one of the six colours.
    default:
        return DarkTheme ? FDarkNone : FLightNone;
    }
}

std::span<const FXPersistentColor::TColorProperty> FXSingleColorStateSets::ColorProperties() const {
    using C = FXSingleColorStateSets;
    static constexpr TColorProperty List[] = {
        EnabledProp<C>(),
        ColorProp<C, &C::GetAccent, &C::SetAccent>(L"Accent"),
        ColorProp<C, &C::GetLightNone, &C::SetLightNone>(L"LightNone"),
        ColorProp<C, &C::GetLightHover, &C::SetLightHover>(L"LightHover"),
        ColorProp<C, &C::GetLightPress, &C::SetLightPress>(L"LightPress"),
        ColorProp<C, &C::GetDarkNone, &C::SetDarkNone>(L"DarkNone"),
        ColorProp<C, &C::GetDarkHover, &C::SetDarkHover>(L"DarkHover"),
        ColorProp<C, &C::GetDarkPress, &C::SetDarkPress>(L"DarkPress"),
    };
    return List;
}

// FXSingleColorStateSet

FXSingleColorStateSet::FXSingleColorStateSet(TColor ANone, TColor AHover, TColor APress) {
    LoadColors(ANone, AHover, APress);
}

FXSingleColorStateSet::FXSingleColorStateSet(const FXSingleColorStateSets& Colors, bool DarkTheme) {
    LoadColors(Colors, DarkTheme);
}

// Sets the three state colours only; the accent and the enabled flag keep their values.
void FXSingleColorStateSet::LoadColors(TColor ANone, TColor AHover, TColor APress) {
    FNone = ANone;
    FHover = AHover;
    FPress = APress;
}

// Reads through GetColor, so the choice between light and dark is made in one place. The accent of
// Colors is not taken over.
void FXSingleColorStateSet::LoadColors(const FXSingleColorStateSets& Colors, bool DarkTheme) {
    LoadColors(Colors.GetColor(DarkTheme, FXControlState::None),
               Colors.GetColor(DarkTheme, FXControlState::Hover),
               Colors.GetColor(DarkTheme, FXControlState::Press));
}

// Unlike LoadColors this brings the accent along, but not the enabled flag; Assign copies that
// too.
void FXSingleColorStateSet::CopyFrom(const FXSingleColorStateSet& FromSet) {
    FAccent = FromSet.FAccent;
    LoadColors(FromSet.FNone, FromSet.FHover, FromSet.FPress);
}

TColor FXSingleColorStateSet::GetColor(FXControlState AState) const {
    switch (AState) {
    case FXControlState::Hover:
        return FHover;
    case FXControlState::Press:
        return FPress;
    default:
        return FNone;
    }
}

std::span<const FXPersistentColor::TColorProperty> FXSingleColorStateSet::ColorProperties() const {
    using C = FXSingleColorStateSet;
    // The names carry no theme prefix, so Assign from an FXSingleColorStateSets matches just
    // Enabled and Accent. The state colours come across through LoadColors.
    static constexpr TColorProperty List[] = {
        EnabledProp<C>(),
        ColorProp<C, &C::GetAccent, &C::SetAccent>(L"Accent"),
        ColorProp<C, &C::GetNone, &C::SetNone>(L"None"),
        ColorProp<C, &C::GetHover, &C::SetHover>(L"Hover"),
        ColorProp<C, &C::GetPress, &C::SetPress>(L"Press"),
    };
    return List;
}

// FXColorStateSets

FXColorStateSets::FXColorStateSets() {
    FAccent = DEFAULT_ACCENT_COLOR;
    // Light theme first, then dark; within each, three backgrounds and then three foregrounds, in
    // the order none, hover, press. GetColor and the property list count on this layout.
    const TColor Defaults[12] = {0x8B8B8B, 0x9F9F9F, 0x757575, 0x1B1B1B, 0x1B1B1B, 0x878787,
                                 0xA29F9D, 0xB7B5B3, 0x8D8987, 0xFFFFFF, 0xFFFFFF, 0xCECECE};
    std::copy(std::begin(Defaults), std::end(Defaults), FStates);
}

FXColorStateSets::FXColorStateSets(IFXComponent* AOwner) : FXPersistentColor(AOwner) {}

TColor FXColorStateSets::GetColor(bool DarkTheme, bool Foreground, FXControlState State) const {
    // The offsets add up to one index: dark is 6, foreground 3 and press 2, so the dark pressed
    // foreground is element 11, the last one.
    return FStates[(DarkTheme ? 6 : 0) + (Foreground ? 3 : 0) + StateIndex(State)];
}

std::span<const FXPersistentColor::TColorProperty> FXColorStateSets::ColorProperties() const {
    using C = FXColorStateSets;
    // Each number must agree with the index GetColor calculates for the state in the name, or the
    // property would edit a different colour from the one drawn.
    static constexpr TColorProperty List[] = {
        EnabledProp<C>(),
        ColorProp<C, &C::GetAccent, &C::SetAccent>(L"Accent"),
        StateProp<C, 0>(L"LightBackGroundNone"),
        StateProp<C, 1>(L"LightBackGroundHover"),
        StateProp<C, 2>(L"LightBackGroundPress"),
        StateProp<C, 3>(L"LightForeGroundNone"),
        StateProp<C, 4>(L"LightForeGroundHover"),
        StateProp<C, 5>(L"LightForeGroundPress"),
        StateProp<C, 6>(L"DarkBackGroundNone"),
        StateProp<C, 7>(L"DarkBackGroundHover"),
        StateProp<C, 8>(L"DarkBackGroundPress"),
        StateProp<C, 9>(L"DarkForeGroundNone"),
        StateProp<C, 10>(L"DarkForeGroundHover"),
        StateProp<C, 11>(L"DarkForeGroundPress"),
    };
    return List;
}

// FXColorStateSet

FXColorStateSet::FXColorStateSet(const FXColorStateSets& AFrom, bool DarkColor) {
    LoadFrom(AFrom, DarkColor);
}

void FXColorStateSet::LoadFrom(const FXColorStateSets& AFrom, bool DarkColor) {
    FAccent = AFrom.GetAccent();
    // Copies one half of the twelve colours: elements 6 to 11 for dark, 0 to 5 for light. The
    // order within a half is kept, so GetColor here needs the same sum without the theme part.
    for (int Index = 0; Index < 6; ++Index)
        FStates[Index] = AFrom.GetStateColor((DarkColor ? 6 : 0) + Index);
}

// Background colours are elements 0 to 2 and foreground colours 3 to 5.
TColor FXColorStateSet::GetColor(bool Foreground, FXControlState State) const {
    return FStates[(Foreground ? 3 : 0) + StateIndex(State)];
}

std::span<const FXPersistentColor::TColorProperty> FXColorStateSet::ColorProperties() const {
    using C = FXColorStateSet;
    // Six entries for the six elements of one theme. As their names lack the Light or Dark prefix,
    // Assign from an FXColorStateSets carries over no state colours; LoadFrom does that.
    static constexpr TColorProperty List[] = {
        EnabledProp<C>(),
        ColorProp<C, &C::GetAccent, &C::SetAccent>(L"Accent"),
        StateProp<C, 0>(L"BackGroundNone"),
        StateProp<C, 1>(L"BackGroundHover"),
        StateProp<C, 2>(L"BackGroundPress"),
        StateProp<C, 3>(L"ForeGroundNone"),
        StateProp<C, 4>(L"ForeGroundHover"),
        StateProp<C, 5>(L"ForeGroundPress"),
    };
    return List;
}

} // namespace quill
