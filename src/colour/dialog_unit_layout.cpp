/*
 * Converts rectangles between dialog units and pixels with the window system's rounding. Moves a
 * control placed with the dialog's real base units into the picker's fixed layout by going back to
 * dialog units and then forward with kPickerBaseUnits.
 */
#include "colour/dialog_unit_layout.h"

namespace {

// value * numerator / denominator rounded to the nearest integer, halves away from zero; 0 for
// a denominator that is not positive.
std::int32_t ScaleRounded(std::int32_t value, std::int32_t numerator, std::int32_t denominator) {
    if (denominator <= 0) {
        return 0;
    }
    // Widened to 64 bits so value times numerator cannot overflow.
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    // For example, 7 units at base 6 over 4: product 42, half 2, (42 + 2) / 4 = 11, and -42 gives
    // -11.
    const std::int64_t rounded =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<std::int32_t>(rounded);
}

constexpr std::int32_t kUnitsPerBaseX = 4;
constexpr std::int32_t kUnitsPerBaseY = 8;

} // namespace

UnitRect PixelsFromDialogUnits(const UnitRect& units, DialogBaseUnits base) {
    return {ScaleRounded(units.x, base.x, kUnitsPerBaseX),
            ScaleRounded(units.y, base.y, kUnitsPerBaseY),
            ScaleRounded(units.width, base.x, kUnitsPerBaseX),
            ScaleRounded(units.height, base.y, kUnitsPerBaseY)};
}

UnitRect DialogUnitsFromPixels(const UnitRect& pixels, DialogBaseUnits base) {
    return {ScaleRounded(pixels.x, kUnitsPerBaseX, base.x),
            ScaleRounded(pixels.y, kUnitsPerBaseY, base.y),
            ScaleRounded(pixels.width, kUnitsPerBaseX, base.x),
            ScaleRounded(pixels.height, kUnitsPerBaseY, base.y)};
}

UnitRect PickerPlacement(const UnitRect& placed, DialogBaseUnits dialogBase) {
    // Equal base units would map the rectangle to itself, so the round trip is skipped.
    if (dialogBase == kPickerBaseUnits) {
        return placed;
    }
    // For example, x of 20 pixels at a base of 8: 20 * 4 / 8 = 10 units, then 10 * 6 / 4 = 15
    // rounds to 15 picker pixels.
    return PixelsFromDialogUnits(DialogUnitsFromPixels(placed, dialogBase), kPickerBaseUnits);
}
