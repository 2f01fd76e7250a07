/*
 * Lays out the picker and maps between cross-hair positions, bar rows and HSL values with integer
 * arithmetic. Custom cells use two grids that share a column pitch: a painted grid and a hit grid
 * whose origins are cached in s_customCells, and CustomCellLayout combines both into one
 * SwatchLayout. HitTestPicker tries the fixed zones in order and only then the cached cells. Every
 * mapping holds its input to a range before it divides.
 */
#include "colour/picker_geometry.h"

#include "colour/colour_model.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::int32_t kCustomLeft = 11;
constexpr std::int32_t kCustomColumnPitch = 24;
constexpr std::int32_t kCustomPaintedTop = 215;
constexpr std::int32_t kCustomPaintedRowPitch = 25;
constexpr std::int32_t kCustomHitTops[2] = {216, 243};

// The largest hue that a cross-hair position names.
constexpr int kMaxCrossHue = kHslScale - 1;

// Index must be 0 to 19, because the row selects kCustomHitTops[0] or [1]; index 13 gives column
// 3, row 1, and origin (83, 243).
constexpr ClientPoint CustomCellOrigin(int index) {
    return {kCustomLeft + kCustomColumnPitch * (index % kCustomColumns),
            kCustomHitTops[index / kCustomColumns]};
}

constexpr std::array<ClientPoint, kCustomColourCount> MakeCustomCells() {
    std::array<ClientPoint, kCustomColourCount> cells{};
    for (int i = 0; i < kCustomColourCount; ++i) {
        cells[i] = CustomCellOrigin(i);
    }
    return cells;
}

} // namespace

std::array<ClientPoint, kCustomColourCount> s_customCells = MakeCustomCells();

SwatchLayout CustomCellLayout(int index) {
    // The clamp comes before CustomCellOrigin reads kCustomHitTops. Index 0 gives fill {11, 216,
    // 25, 229}, frames one and two pixels further out, and zone {11, 216, 26, 233}.
    index = std::clamp(index, 0, kCustomColourCount - 1);
    const std::int32_t left = kCustomLeft + kCustomColumnPitch * (index % kCustomColumns);
    const std::int32_t top = kCustomPaintedTop + kCustomPaintedRowPitch * (index / kCustomColumns);
    const ClientPoint origin = CustomCellOrigin(index);
    return {{left, top + 1, left + 14, top + 14},
            {left - 1, top, left + 15, top + 15},
            {left - 2, top - 1, left + 16, top + 16},
            {origin.x, origin.y, origin.x + kCustomCellHitWidth - 1,
             origin.y + kCustomCellHitHeight - 1}};
}

void InitCustomCells() {
    s_customCells = MakeCustomCells();
}

int HitTestCustomColor(ClientPoint p) {
    // With the origins MakeCustomCells builds, cells lie 24 pixels apart with 16-pixel zones, and
    // the first row's zones end at 233 while the second's start at 243, so a point in a gap
    // returns -1.
    for (int i = 0; i < kCustomColourCount; ++i) {
        const ClientPoint origin = s_customCells[i];
        const HitZone zone{origin.x, origin.y, origin.x + kCustomCellHitWidth - 1,
                           origin.y + kCustomCellHitHeight - 1};
        if (zone.Holds(p)) {
            return i;
        }
    }
    return -1;
}

PickerHit HitTestPicker(ClientPoint p) {
    if (kFieldZone.Holds(p)) {
        return {PickerPart::Field, -1};
    }
    if (kLumBarZone.Holds(p)) {
        return {PickerPart::LumBar, -1};
    }
    if (kCurrentSwatch.zone.Holds(p)) {
        return {PickerPart::CurrentSwatch, -1};
    }
    if (kNewSwatch.zone.Holds(p)) {
        return {PickerPart::NewSwatch, -1};
    }
    const int cell = HitTestCustomColor(p);
    if (cell >= 0) {
        return {PickerPart::CustomCell, cell};
    }
    return {PickerPart::None, -1};
}

std::int32_t HoldToField(std::int32_t value) {
    return std::clamp(value, 0, kFieldSpan);
}

// x 190 gives 239 * 190 / 190 = 239; x 95 gives 22705 / 190 = 119.
std::uint8_t HueFromCrossX(std::int32_t cx) {
    return static_cast<std::uint8_t>(kMaxCrossHue * HoldToField(cx) / kFieldSpan);
}

// cy 0 gives 240; cy 95 gives 240 * 95 / 190 = 120.
std::uint8_t SatFromCrossY(std::int32_t cy) {
    return static_cast<std::uint8_t>(kHslScale * (kFieldSpan - HoldToField(cy)) / kFieldSpan);
}

// Hues above 239 overshoot and are held: hue 255 gives 48450 / 239 = 202, held to 190.
std::int32_t CrossXFromHue(std::uint8_t hue) {
    return HoldToField(kFieldSpan * hue / kMaxCrossHue);
}

std::int32_t CrossYFromSat(std::uint8_t sat) {
    // Above 240 the quotient is negative; it truncates towards zero before it is held.
    return HoldToField(kFieldSpan * (kHslScale - sat) / kHslScale);
}

ClientPoint CrossFromClientPoint(ClientPoint p) {
    return {HoldToField(p.x - kFieldOrigin.x), HoldToField(p.y - kFieldOrigin.y)};
}

// Row 108 gives 240 - 240 * 95 / 190 = 120; row 14 gives 240 - 1 = 239.
std::uint8_t LumFromBarY(std::int32_t y) {
    const std::int32_t top = kLumBarZone.top;
    const std::int32_t bottom = kLumBarZone.bottom;
    if (y < top) {
        return kHslScale;
    }
    if (y > bottom) {
        return 0;
    }
    return static_cast<std::uint8_t>(kHslScale - kHslScale * (y - top) / (bottom - top));
}

std::int32_t MarkerYFromLum(std::uint8_t lum) {
    // Lum 1 gives (190 + 239) / 240 = 1 and row 203, the integer part of 204 - 0.79; lum 240 gives
    // 190 and row 14.
    const std::int32_t held = std::min<std::int32_t>(lum, kHslScale);
    const std::int32_t base = kLumBarInnerFrame.bottom; // 204, the row below the bar's frame
    // The integer part of base - held * 190 / 240, a real quotient: subtract it rounded up.
    return base - (held * kFieldSpan + kHslScale - 1) / kHslScale;
}
