// The look every line of plain text shares: one rounded display face and, for text set in a
// colour over pictures, a rim in the art's own ink so that it reads on any ground.
#pragma once

#include "app/AssetFiles.h"
#include "tern.h"

namespace TextStyle {

/// The display face, for every TrueType label.
inline constexpr const char* kFace = AssetFiles::kPlayFont;
/// The ink of the drawings' outlines (and of the bitmap font's rim).
inline constexpr tern::Color3B kInk{0x22, 0x22, 0x44};

/// The rim's width for a size of text: thick enough to hold 3:1 round the strokes of a light
/// colour on a light ground, thin enough to keep the counters open.
inline float rimFor(float fontSize) { return fontSize < 30.f ? 2.f : fontSize < 60.f ? 4.f : 6.f; }

/// Gives a label the rim for its size.
inline void addRim(tern::LabelTTF* label, float fontSize) {
    if (label) label->setOutline(rimFor(fontSize), kInk);
}

}  // namespace TextStyle
