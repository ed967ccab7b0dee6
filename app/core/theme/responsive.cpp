#include "responsive.h"

qreal responsiveHPad(qreal width) {
    constexpr qreal column = 600;
    constexpr qreal narrowPad = 20;
    // Above 640 px the centred column leaves more than the narrow margin on
    // each side; below it the margin wins.
    return width > 640 ? (width - column) / 2 : narrowPad;
}
