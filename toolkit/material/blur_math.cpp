#include "toolkit/material/blur_math.h"

#include <algorithm>
#include <cmath>

namespace quill {

TPixelImage::TPixelImage(int AWidth, int AHeight, std::uint32_t Fill)
    : Width(std::max(AWidth, 0)), Height(std::max(AHeight, 0)),
      Pixels(std::size_t(Width) * Height, Fill) {}

void TPixelImage::CopyArea(const TPixelImage& Source, const TRect& Area, TPoint SourceOffset) {
    // In 64 bits: an offset from outside may be anything.
    const long long DX = SourceOffset.X, DY = SourceOffset.Y;
    const long long Left = std::max({0LL + Area.Left, 0LL, -DX});
    const long long Top = std::max({0LL + Area.Top, 0LL, -DY});
    const long long Right = std::min({0LL + Area.Right, 0LL + Width, Source.Width - DX});
    const long long Bottom = std::min({0LL + Area.Bottom, 0LL + Height, Source.Height - DY});
    if (Right <= Left)
        return;
    for (long long Y = Top; Y < Bottom; ++Y) {
        const std::uint32_t* From =
            &Source.Pixels[std::size_t(Y + DY) * Source.Width + std::size_t(Left + DX)];
        std::copy(From, From + (Right - Left), &At(int(Left), int(Y)));
    }
}

void TPixelImage::FillArea(const TRect& Area, std::uint32_t Pixel) {
    const int Left = std::max(Area.Left, 0), Right = std::min(Area.Right, Width);
    for (int Y = std::max(Area.Top, 0); Y < std::min(Area.Bottom, Height) && Left < Right; ++Y)
        std::fill(&At(Left, Y), &At(Left, Y) + (Right - Left), Pixel);
}

namespace {

constexpr int Channels = 3;

int Channel(std::uint32_t Pixel, int C) {
    return static_cast<int>((Pixel >> (8 * C)) & 0xFF);
}

// The mean of each block, one float plane per channel (blue, green, red).
std::vector<float> Shrink(const TPixelImage& Image, int SmallWidth, int SmallHeight) {
    std::vector<float> Small(std::size_t(SmallWidth) * SmallHeight * Channels);
    std::vector<double> Row(std::size_t(SmallWidth) * Channels);
    for (int SY = 0; SY < SmallHeight; ++SY) {
        const int Y0 = SY * Image.Height / SmallHeight;
        const int Y1 = std::max((SY + 1) * Image.Height / SmallHeight, Y0 + 1);
        std::fill(Row.begin(), Row.end(), 0.0);
        std::vector<int> Counts(SmallWidth, 0);
        for (int Y = Y0; Y < Y1; ++Y)
            for (int SX = 0; SX < SmallWidth; ++SX) {
                const int X0 = SX * Image.Width / SmallWidth;
                const int X1 = std::max((SX + 1) * Image.Width / SmallWidth, X0 + 1);
                for (int X = X0; X < X1; ++X) {
                    const std::uint32_t P = Image.At(X, Y);
                    for (int C = 0; C < Channels; ++C)
                        Row[SX * Channels + C] += Channel(P, C);
                }
                Counts[SX] += X1 - X0;
            }
        for (int SX = 0; SX < SmallWidth; ++SX)
            for (int C = 0; C < Channels; ++C)
                Small[(std::size_t(SY) * SmallWidth + SX) * Channels + C] =
                    static_cast<float>(Row[SX * Channels + C] / Counts[SX]);
    }
    return Small;
}

// Convolves Count pixels Step apart with Kernel, edge pixels repeated beyond the ends.
void ConvolveLine(float* First, int Count, std::ptrdiff_t Step, const std::vector<double>& Kernel,
                  std::vector<float>& Line) {
    const int J = static_cast<int>(Kernel.size() / 2);
    Line.resize(std::size_t(Count) * Channels);
    for (int I = 0; I < Count; ++I)
        for (int C = 0; C < Channels; ++C)
            Line[I * Channels + C] = First[I * Step + C];
    for (int I = 0; I < Count; ++I)
        for (int C = 0; C < Channels; ++C) {
            double Sum = 0;
            for (int D = -J; D <= J; ++D)
                Sum += Kernel[D + J] * Line[std::clamp(I + D, 0, Count - 1) * Channels + C];
            First[I * Step + C] = static_cast<float>(Sum);
        }
}

void BlurPlanes(std::vector<float>& Small, int Width, int Height, double Radius) {
    const std::vector<double> Kernel = GaussianKernel(Radius);
    std::vector<float> Line;
    for (int Y = 0; Y < Height; ++Y)
        ConvolveLine(&Small[std::size_t(Y) * Width * Channels], Width, Channels, Kernel, Line);
    for (int X = 0; X < Width; ++X)
        ConvolveLine(&Small[std::size_t(X) * Channels], Height, std::ptrdiff_t(Width) * Channels,
                     Kernel, Line);
}

// For each target position along one axis: the two source positions and the weight (0 to
// 256) of the second, sampling at pixel centres.
struct TTap {
    int First, Second, Weight;
};

std::vector<TTap> Taps(int Target, int Source) {
    std::vector<TTap> Result(Target);
    for (int I = 0; I < Target; ++I) {
        const double At = std::clamp((I + 0.5) * Source / Target - 0.5, 0.0, Source - 1.0);
        const int First = static_cast<int>(At);
        Result[I] = {First, std::min(First + 1, Source - 1),
                     static_cast<int>(std::lround((At - First) * 256))};
    }
    return Result;
}

void Stretch(const std::vector<float>& Small, int SmallWidth, int SmallHeight, TPixelImage& Image) {
    std::vector<std::uint8_t> Bytes(Small.size());
    for (std::size_t I = 0; I < Small.size(); ++I)
        Bytes[I] = static_cast<std::uint8_t>(std::clamp(std::lround(Small[I]), 0L, 255L));
    const std::vector<TTap> Columns = Taps(Image.Width, SmallWidth);
    const std::vector<TTap> Rows = Taps(Image.Height, SmallHeight);
    for (int Y = 0; Y < Image.Height; ++Y) {
        const TTap& R = Rows[Y];
        const std::uint8_t* Upper = &Bytes[std::size_t(R.First) * SmallWidth * Channels];
        const std::uint8_t* Lower = &Bytes[std::size_t(R.Second) * SmallWidth * Channels];
        std::uint32_t* Out = &Image.At(0, Y);
        for (int X = 0; X < Image.Width; ++X) {
            const TTap& T = Columns[X];
            std::uint32_t Pixel = 0xFF000000u;
            for (int C = 0; C < Channels; ++C) {
                const int A = Upper[T.First * Channels + C], B = Upper[T.Second * Channels + C];
                const int D = Lower[T.First * Channels + C], E = Lower[T.Second * Channels + C];
                const int Top = A * (256 - T.Weight) + B * T.Weight;
                const int Bottom = D * (256 - T.Weight) + E * T.Weight;
                const int Value = (Top * (256 - R.Weight) + Bottom * R.Weight + 32768) >> 16;
                Pixel |= static_cast<std::uint32_t>(Value) << (8 * C);
            }
            Out[X] = Pixel;
        }
    }
}

} // namespace

void FastBlurPixels(TPixelImage& Image, double Radius, int Downscale) {
    if (Image.Empty() || Image.Pixels.size() != std::size_t(Image.Width) * Image.Height)
        return;
    const int Factor = std::max(Downscale, 1);
    const int SmallWidth = std::max(Image.Width / Factor, 1);
    const int SmallHeight = std::max(Image.Height / Factor, 1);
    std::vector<float> Small = Shrink(Image, SmallWidth, SmallHeight);
    BlurPlanes(Small, SmallWidth, SmallHeight, Radius);
    Stretch(Small, SmallWidth, SmallHeight, Image);
}

TRect BlurPatchArea(const TRect& Wanted, const TRect& Bounds, double Radius, int Downscale) {
    TRect Area;
    if (!platform::IntersectRect(Area, Wanted, Bounds))
        return {};
    // In 64 bits, as a downscale from outside may be anything; the patch ends at Bounds.
    using L = long long;
    const L Factor = std::max(Downscale, 1);
    // The kernel's half width and one more small pixel for the stretch, in whole pixels.
    const L Reach = (static_cast<L>(GaussianKernel(Radius).size() / 2) + 2) * Factor;
    auto Down = [&](L V, L Origin) { return Origin + (V - Origin) / Factor * Factor; };
    const TRect Patch{
        static_cast<int>(Down(std::max<L>(Area.Left - Reach, Bounds.Left), Bounds.Left)),
        static_cast<int>(Down(std::max<L>(Area.Top - Reach, Bounds.Top), Bounds.Top)),
        static_cast<int>(
            std::min<L>(Down(Area.Right + Reach + Factor - 1, Bounds.Left), Bounds.Right)),
        static_cast<int>(
            std::min<L>(Down(Area.Bottom + Reach + Factor - 1, Bounds.Top), Bounds.Bottom))};
    return Patch;
}

std::uint8_t TintAlpha(int Opacity) {
    return static_cast<std::uint8_t>(std::clamp(Opacity, 0, 255));
}

TColor TintedColor(TColor Base, TColor Tint, std::uint8_t Alpha) {
    TColor Result = 0;
    for (int Shift : {0, 8, 16}) {
        const int B = static_cast<int>((Base >> Shift) & 0xFF);
        const int T = static_cast<int>((Tint >> Shift) & 0xFF);
        const int Mixed = (T * Alpha + B * (255 - Alpha) + 127) / 255;
        Result |= static_cast<TColor>(Mixed) << Shift;
    }
    return Result;
}

std::vector<std::wstring> TranscodedWallpaperCandidates(const std::wstring& AppData,
                                                        float WindowsVersion) {
    const std::wstring Themes = AppData + L"\\Microsoft\\Windows\\Themes\\";
    // 6.1 is Windows 7; the float of "6.1" may lie a hair above it.
    if (WindowsVersion < 6.15f)
        return {Themes + L"TranscodedWallpaper.jpg"};
    return {Themes + L"Transcoded_999", Themes + L"TranscodedWallpaper"};
}

TDrawMode WallpaperDrawMode(const std::wstring& Style, const std::wstring& Tile) {
    if (Style == L"2")
        return TDrawMode::Stretch;
    if (Style == L"6")
        return TDrawMode::CenterFit;
    if (Style == L"10" || Style == L"22")
        return TDrawMode::CenterFill;
    if (Style == L"0" || Style.empty())
        return Tile == L"1" ? TDrawMode::Tile : TDrawMode::Center;
    return TDrawMode::CenterFill;
}

void TBlurBuildState::Build(const std::function<void()>& Steps, TBlurClock::time_point Now) {
    struct TLowered {
        bool& Flag;
        ~TLowered() { Flag = false; }
    } Lowered{FBuilding};
    FBuilding = true;
    Steps();
    FBuildTime = Now;
}

bool TBlurBuildState::WallpaperStale(const TWallpaperStamp& Current) const {
    return !FStamp || *FStamp != Current;
}

bool TBlurBuildState::ScreenshotStale(bool HasScreenshot, TBlurClock::time_point Now) const {
    if (!HasScreenshot || !FBuildTime)
        return true;
    return std::chrono::duration_cast<std::chrono::seconds>(Now - *FBuildTime) >= MinRebuildPeriod;
}

bool TBlurBuildState::CheckDue(TBlurClock::time_point Now) {
    if (FLastCheck && Now - *FLastCheck < MinRebuildPeriod)
        return false;
    FLastCheck = Now;
    return true;
}

} // namespace quill
