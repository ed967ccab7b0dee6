#include "core/money/money_split.h"

#include <algorithm>
#include <cmath>

namespace MoneySplit {

qint64 francs(double amount) {
    // Beyond ±2^62 a double holds no fraction to round, and llround would
    // overflow: such a figure stops there.
    constexpr double kLimit = 4.6e18;
    if (!std::isfinite(amount))
        return 0;
    return std::llround(std::clamp(amount, -kLimit, kLimit));
}

Parts byPercent(double total, double percent) {
    const qint64 whole = francs(total);
    const qint64 part = std::isfinite(percent) ? francs(double(whole) * percent / 100) : 0;
    return {part, whole - part};
}

Parts byAmount(double total, double amount) {
    const qint64 part = francs(amount);
    return {part, francs(total) - part};
}

} // namespace MoneySplit
