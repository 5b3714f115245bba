// Reduction of RGBA8 pictures to 16-bit RGBA4444 texels, as 16-bit textures store them.
// Areas of one flat colour are rounded plainly, so they stay flat on screen; where colour
// varies (gradients, even slow ones whose steps are wider than a few pixels, and soft edges)
// the rounding error is spread to the neighbours (Floyd-Steinberg, serpentine), so the local
// average survives the loss of four bits.
#pragma once
#include <cstdint>
#include <vector>

namespace tern {

class Rgba4444 {
public:
    /// Packs width x height RGBA8 pixels (top row first) into R4G4B4A4 words, same order.
    /// Alpha is rounded without dither (a dithered edge shows as speckle); with premultiplied
    /// colour no channel ends up above its alpha, or blending would add light at soft edges.
    static std::vector<uint16_t> pack(const unsigned char* rgba, int width, int height, bool premultiplied);

    /// The 8-bit RGBA value the GPU reads back from one packed word (each nibble times 17).
    /// Inline: textures stored 32 bits a texel expand every packed word with it.
    static void unpack(uint16_t texel, unsigned char out[4]) {
        out[0] = static_cast<unsigned char>(((texel >> 12) & 15) * 17);
        out[1] = static_cast<unsigned char>(((texel >> 8) & 15) * 17);
        out[2] = static_cast<unsigned char>(((texel >> 4) & 15) * 17);
        out[3] = static_cast<unsigned char>((texel & 15) * 17);
    }

    /// One flag per pixel: set where the whole 5 x 5 neighbourhood (clipped at the picture's
    /// edges) has exactly the pixel's RGBA, which is where no dither is wanted, unless a pixel
    /// a little further along its row or column is only a level or two off (a slow gradient)
    /// and the colour is not exact in 4 bits.
    static std::vector<uint8_t> flatMask(const unsigned char* rgba, int width, int height);
};

}  // namespace tern
