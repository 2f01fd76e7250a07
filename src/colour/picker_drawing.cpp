/*
 * Draws each part of the colour picker onto any Canvas, using the layout constants and mappings
 * from picker_geometry. The field, the bar and every swatch follow one pattern: content first,
 * then a grey inner frame and a grey-and-white outer frame. The cross-hair and the luminance arrow
 * first fill their areas with the button face colour and then draw black lines, so an earlier mark
 * in those areas disappears. Nothing is kept between calls.
 */
#include "colour/picker_drawing.h"

namespace {

void DrawSwatch(Canvas& canvas, const SwatchLayout& swatch, PackedColour colour) {
    canvas.FillRect(swatch.fill, colour);
    canvas.Draw3dRect(swatch.innerFrame, kInnerFrameColour, kInnerFrameColour);
    canvas.Draw3dRect(swatch.outerFrame, kOuterFrameTopLeft, kOuterFrameBottomRight);
}

} // namespace

void DrawBackground(Canvas& canvas, std::int32_t clientWidth, std::int32_t clientHeight) {
    const std::int32_t w = clientWidth;
    const std::int32_t h = clientHeight;
    // Row h - i in grey 255 - 2 i; the row for i = 0 lies just below the client area.
    for (std::int32_t i = 0; i <= kBottomStripRows; ++i) {
        canvas.DrawLine({0, h - i}, {w, h - i}, GreyColour(static_cast<std::uint8_t>(255 - 2 * i)));
    }
    // The etched pair lies 34 and 33 rows above the bottom edge, 3 pixels in from each side; with
    // w 400 and h 300 the shadow runs along row 266 and the highlight along row 267, from x 3 up
    // to 397.
    const std::int32_t left = kEtchedLineInset;
    const std::int32_t right = w - kEtchedLineInset;
    const std::int32_t shadowY = h - kEtchedShadowRowFromBottom;
    const std::int32_t highlightY = h - kEtchedHighlightRowFromBottom;
    canvas.DrawLine({left, shadowY}, {right, shadowY},
                    canvas.SystemColourOf(SystemColour::ButtonShadow));
    canvas.DrawLine({left, highlightY}, {right, highlightY},
                    canvas.SystemColourOf(SystemColour::ButtonHighlight));
}

void DrawField(Canvas& canvas, const CanvasImage& field) {
    canvas.CopyImage(field, kFieldOrigin);
    canvas.Draw3dRect(kFieldInnerFrame, kInnerFrameColour, kInnerFrameColour);
    canvas.Draw3dRect(kFieldOuterFrame, kOuterFrameTopLeft, kOuterFrameBottomRight);
}

void DrawLumBar(Canvas& canvas, const CanvasImage& bar) {
    canvas.StretchImage(bar, kLumBarRect);
    canvas.Draw3dRect(kLumBarInnerFrame, kInnerFrameColour, kInnerFrameColour);
    canvas.Draw3dRect(kLumBarOuterFrame, kOuterFrameTopLeft, kOuterFrameBottomRight);
}

void DrawCrossHair(Canvas& canvas, std::int32_t cx, std::int32_t cy) {
    const PackedColour face = canvas.SystemColourOf(SystemColour::ButtonFace);
    // Moving the cross-hair needs DrawField first: the field copy erases old arms on the field,
    // these fills erase them outside it, and the arms drawn last stay on top.
    for (const ClientRect& margin : kFieldMargins) {
        canvas.FillRect(margin, face);
    }
    // The margins cover every pixel an arm can reach only while the cross-hair stays on the
    // field, hence the hold.
    const std::int32_t x = HoldToField(cx) + kFieldOrigin.x;
    const std::int32_t y = HoldToField(cy) + kFieldOrigin.y;
    // Each line stops before its second point, so the upper arm covers y - 10 to y - 3 and the
    // lower arm y + 3 to y + 10.
    canvas.DrawLine({x, y - 10}, {x, y - 2}, kBlackColour);
    canvas.DrawLine({x, y + 3}, {x, y + 11}, kBlackColour);
    canvas.DrawLine({x - 10, y}, {x - 2, y}, kBlackColour);
    canvas.DrawLine({x + 3, y}, {x + 11, y}, kBlackColour);
}

void DrawLumMarker(Canvas& canvas, std::uint8_t lum) {
    canvas.FillRect(kLumMarkerColumn, canvas.SystemColourOf(SystemColour::ButtonFace));
    // With the tip between 14 and 204, the widest column (k = 5) spans tip - 5 to tip + 4, which
    // stays inside the cleared rows 5 to 208; column 0 draws nothing because its two ends meet.
    const std::int32_t tip = MarkerYFromLum(lum);
    // Column k holds the 2 k pixels from tip - k to tip + k - 1: a solid arrow pointing left.
    for (std::int32_t k = 0; k < kLumMarkerColumns; ++k) {
        canvas.DrawLine({kLumMarkerX + k, tip - k}, {kLumMarkerX + k, tip + k}, kBlackColour);
    }
}

void DrawCurrentColor(Canvas& canvas, PackedColour colour) {
    DrawSwatch(canvas, kCurrentSwatch, colour);
}

void DrawNewColor(Canvas& canvas, PackedColour colour) {
    DrawSwatch(canvas, kNewSwatch, colour);
}

void DrawCustomColors(Canvas& canvas, std::span<const PackedColour, kCustomColourCount> table) {
    for (int i = 0; i < kCustomColourCount; ++i) {
        DrawSwatch(canvas, CustomCellLayout(i), table[i]);
    }
}
