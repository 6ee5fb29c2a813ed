// Property values set by name from outside and currency amounts, from arbitrary numbers: no
// undefined behaviour; a number no 64-bit integer holds is refused with EConvertError, any
// other one lands rounded half away from zero; an amount clamps to the 64-bit range.
#include "fuzz/fuzz_input.h"
#include "platform/component.h"
#include "platform/types.h"
#include "syslib/registry_keys.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

enum class TKind : int { First, Second };

platform::TPropValue ValueFrom(TFuzzInput& In) {
    switch (In.Take<std::uint8_t>() % 3) {
    case 0:
        return In.Take<double>();
    case 1:
        return In.Take<long long>();
    default:
        return (In.Take<std::uint8_t>() & 1) != 0;
    }
}

template <typename V>
void Convert(const platform::TPropValue& Value) {
    try {
        (void)platform::detail::FromPropValue<V>(Value);
    } catch (const platform::EConvertError&) {
        // A refusal is a kept promise; only doubles may be refused.
        if (!std::holds_alternative<double>(Value))
            std::abort();
    }
}

// Half away from zero worked out on the integer and fraction parts, both exact.
double HalfAwayFromZero(double D) {
    const double Whole = std::trunc(D);
    const double Fraction = D - Whole;
    if (Fraction >= 0.5)
        return Whole + 1;
    if (Fraction <= -0.5)
        return Whole - 1;
    return Whole;
}

void CheckRounding(double D) {
    // 2^63 is exact as a double; every double at that size is an integer already.
    constexpr double Limit = 9223372036854775808.0;
    const bool Fits = D >= -Limit && D < Limit;
    try {
        const long long R = platform::detail::FromPropValue<long long>(platform::TPropValue{D});
        if (!Fits || R != static_cast<long long>(HalfAwayFromZero(D)))
            std::abort();
    } catch (const platform::EConvertError&) {
        if (Fits)
            std::abort();
    }
}

void CheckCurrency(double Amount) {
    const std::int64_t Scaled = tesk::TCurrency::FromAmount(Amount).Scaled;
    if (std::isnan(Amount) && Scaled != 0)
        std::abort();
    if (Amount >= 1e15 && Scaled != std::numeric_limits<std::int64_t>::max())
        std::abort();
    if (Amount <= -1e15 && Scaled != std::numeric_limits<std::int64_t>::min())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const platform::TPropValue Value = ValueFrom(In);
    Convert<int>(Value);
    Convert<platform::TColor>(Value);
    Convert<long long>(Value);
    Convert<bool>(Value);
    Convert<float>(Value);
    Convert<TKind>(Value);
    Convert<tesk::TSet<TKind>>(Value);
    const double D = In.Take<double>();
    CheckRounding(D);
    CheckCurrency(D);
    return 0;
}
