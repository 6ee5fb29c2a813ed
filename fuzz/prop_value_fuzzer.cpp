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

void CheckRounding(double D) {
    const bool Fits = D > -9223372036854775808.5 && D < 9223372036854775807.5;
    try {
        const long long R = platform::detail::FromPropValue<long long>(platform::TPropValue{D});
        if (!Fits || std::fabs(static_cast<double>(R) - D) > 0.5 + std::fabs(D) * 1e-15)
            std::abort();
    } catch (const platform::EConvertError&) {
        if (Fits && std::fabs(D) < 9.2e18)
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
