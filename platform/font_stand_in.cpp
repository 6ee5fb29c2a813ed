/*
 * Finds out whether a named font is present and whether it is the real face or a substitute, and
 * adjusts a LOGFONTW when a known face is replaced. The question about a substitute is settled by
 * measuring the font's proportions against the table of design faces. Both kinds of answer are
 * cached for the life of the process, so fonts installed later do not change an answer already
 * given.
 */
#include "platform/font_stand_in.h"

#include "syslib/win_handles.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace platform {

namespace {

struct TDesignFace {
    const wchar_t* Name;
    double CellPerEm; // (win ascent + win descent) / units per em
    LONG Weight;      // the weight its name implies
};

// Segoe UI: ascent 2210 + descent 514 over 2048 units.
constexpr TDesignFace DesignFaces[] = {
    {L"Segoe UI", 2724.0 / 2048.0, FW_NORMAL},
    {L"Segoe UI Semibold", 2724.0 / 2048.0, FW_SEMIBOLD},
    {L"Segoe UI Light", 2724.0 / 2048.0, FW_LIGHT},
};

template <typename TAsk>
bool Remembered(const std::wstring& Key, TAsk Ask) {
    // These statics exist once per TAsk type, so each calling lambda has its own map. The lock is
    // held while Ask runs, so Ask must not come back here with the same type.
    static std::mutex Lock;
    static std::map<std::wstring, bool> Answers;
    const std::scoped_lock Guard(Lock);
    auto It = Answers.find(Key);
    if (It == Answers.end())
        It = Answers.emplace(Key, Ask()).first;
    return It->second;
}

bool AskInstalled(const wchar_t* Name) {
    const tesk::TClientDc Screen(nullptr);
    LOGFONTW Font{};
    Font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(Font.lfFaceName, Name, LF_FACESIZE);
    bool Found = false;
    EnumFontFamiliesExW(
        Screen.Dc(), &Font,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Param) -> int {
            *reinterpret_cast<bool*>(Param) = true;
            // One match is enough, and returning 0 ends the enumeration.
            return 0;
        },
        reinterpret_cast<LPARAM>(&Found), 0);
    return Found;
}

// A substitute is listed, and even named, as the face it replaces (Wine's replacements, the
// system's font substitutes); its proportions tell it apart.
bool AskStandsIn(const TDesignFace& Face) {
    constexpr int Cell = 200;
    LOGFONTW Font{};
    // A positive height asks for the whole cell, not just the character.
    Font.lfHeight = Cell;
    lstrcpynW(Font.lfFaceName, Face.Name, LF_FACESIZE);
    const tesk::TGdiObject<HFONT> Handle(CreateFontIndirectW(&Font));
    const tesk::TClientDc Screen(nullptr);
    if (!Handle || !Screen.Dc())
        return false;
    const HGDIOBJ Old = SelectObject(Screen.Dc(), Handle.Get());
    TEXTMETRICW Metrics{};
    const bool Measured = GetTextMetricsW(Screen.Dc(), &Metrics) != 0;
    SelectObject(Screen.Dc(), Old);
    const int Em = Metrics.tmHeight - Metrics.tmInternalLeading;
    // Segoe UI expects 2724 / 2048 = 1.33. A height of 200 with internal leading 50 gives 200 /
    // 150 = 1.333 and passes; leading 26 gives 1.149 and marks a substitute.
    return Measured && Em > 0 && std::abs(double(Metrics.tmHeight) / Em - Face.CellPerEm) > 0.05;
}

} // namespace

bool FontInstalled(const wchar_t* Name) {
    return Remembered(std::wstring(L"installed:") + Name,
                      [Name] { return Name[0] != 0 && AskInstalled(Name); });
}

bool FontIsItself(const wchar_t* Name) {
    for (const TDesignFace& Face : DesignFaces)
        if (lstrcmpiW(Name, Face.Name) == 0)
            return !Remembered(std::wstring(L"stand-in:") + Face.Name,
                               [&Face] { return AskStandsIn(Face); });
    return FontInstalled(Name);
}

void UseStandInMetrics(LOGFONTW& Font) {
    for (const TDesignFace& Face : DesignFaces) {
        if (lstrcmpiW(Font.lfFaceName, Face.Name) != 0)
            continue;
        if (FontIsItself(Face.Name))
            return;
        // A negative height asks for the character size: 20 / 1.33 rounds to 15, so 20 becomes
        // -15. Heights of zero or below stay as they are.
        if (Font.lfHeight > 0)
            Font.lfHeight = -std::lround(Font.lfHeight / Face.CellPerEm);
        if (Font.lfWeight == FW_NORMAL)
            Font.lfWeight = Face.Weight;
        return;
    }
}

} // namespace platform
