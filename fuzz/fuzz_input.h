#pragma once
// Reads fixed-size values from the fuzzer's bytes; missing bytes read as zero.

#include <cstddef>
#include <cstdint>
#include <cstring>

class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
    template <typename T>
    T Take() {
        T Value{};
        const std::size_t N = FSize - FPos < sizeof(T) ? FSize - FPos : sizeof(T);
        if (N > 0)
            std::memcpy(&Value, FData + FPos, N);
        FPos += N;
        return Value;
    }
    // Any type with int Left, Top, Right and Bottom.
    template <typename TRectType>
    TRectType TakeRect() {
        TRectType R{};
        R.Left = Take<int>();
        R.Top = Take<int>();
        R.Right = Take<int>();
        R.Bottom = Take<int>();
        return R;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};
