#pragma once
// Painted text read back from pixels: where its ink is, and where a row of dots stands, so
// that tests can tell a trimmed text from a clipped one without comparing glyph shapes.

#include "toolkit/base/types.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace testing_support {

class TInk {
public:
    TInk(int Width, int Height, const std::function<bool(int X, int Y)>& IsInk)
        : Width(Width), Height(Height), Mask(static_cast<std::size_t>(Width * Height)) {
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                Mask[static_cast<std::size_t>(Y * Width + X)] = IsInk(X, Y);
    }

    bool At(int X, int Y) const { return Mask[static_cast<std::size_t>(Y * Width + X)]; }

    // Ink anywhere outside Box.
    bool Outside(const quill::TRect& Box) const {
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                if (At(X, Y) && !Box.Contains({X, Y}))
                    return true;
        return false;
    }

    // The rightmost column with ink in rows Top to Bottom, -1 for none.
    int Right(int Top = 0, int Bottom = -1) const {
        Bottom = Bottom < 0 ? Height : Bottom;
        for (int X = Width - 1; X >= 0; --X)
            for (int Y = Top; Y < Bottom; ++Y)
                if (At(X, Y))
                    return X;
        return -1;
    }

    // The runs of inked columns in rows Top to Bottom, left to right, with their ink's height.
    struct TRun {
        int Left, Right, Top, Bottom;
        // Smaller than any letter, whose strokes are taller than three pixels.
        bool IsDot() const { return Right - Left < 4 && Bottom - Top < 4; }
    };
    std::vector<TRun> Runs(int Top, int Bottom) const {
        std::vector<TRun> Result;
        for (int X = 0; X < Width; ++X) {
            int InkTop = -1, InkBottom = -1;
            for (int Y = Top; Y < Bottom; ++Y)
                if (At(X, Y)) {
                    InkTop = InkTop < 0 ? Y : InkTop;
                    InkBottom = Y;
                }
            if (InkTop < 0)
                continue;
            if (!Result.empty() && Result.back().Right == X - 1) {
                TRun& Run = Result.back();
                Run.Right = X;
                Run.Top = std::min(Run.Top, InkTop);
                Run.Bottom = std::max(Run.Bottom, InkBottom);
            } else {
                Result.push_back({X, X, InkTop, InkBottom});
            }
        }
        return Result;
    }

    // Where three dots in a row start on the line of rows Top to Bottom, -1 when there are
    // none; AtEnd asks for them to be the line's last ink.
    int DotsAt(int Top, int Bottom, bool AtEnd) const {
        const std::vector<TRun> Line = Runs(Top, Bottom);
        for (std::size_t I = 0; I + 3 <= Line.size(); ++I) {
            if (AtEnd && I + 3 != Line.size())
                continue;
            bool Dots = true;
            for (std::size_t D = I; D < I + 3; ++D)
                Dots = Dots && Line[D].IsDot();
            if (Dots)
                return Line[I].Left;
        }
        return -1;
    }
    bool EndsInDots(int Top, int Bottom) const { return DotsAt(Top, Bottom, true) >= 0; }

    int Width, Height;

private:
    std::vector<bool> Mask;
};

} // namespace testing_support
