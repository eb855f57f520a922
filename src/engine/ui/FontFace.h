#pragma once
// One loaded face: the file's bytes, its HarfBuzz font (shaping in font units) and its
// FreeType face (rasterising). Engine-internal; no library type appears here.
#include <cstdint>
#include <string>

struct FT_FaceRec_;
struct hb_font_t;
struct hb_blob_t;

struct FontFace {
    std::string file;
    int index = 0;
    uint16_t id = 0;   ///< small number for glyph keys
    hb_blob_t* blob = nullptr;
    hb_font_t* hbFont = nullptr;
    FT_FaceRec_* ftFace = nullptr;
    int unitsPerEm = 1000;
    float ascender = 0.8f, descender = 0.2f, lineGap = 0;         ///< ems
    float underlinePosition = 0.1f, underlineThickness = 0.05f;   ///< ems
    int rasterSize = 0;                                           ///< the pixel size FreeType is set to

    uint32_t GlyphFor(char32_t c) const;   ///< 0 when the face lacks it
};

namespace FontFaces {
/// The face of a file (a collection's face `index`); loaded once. Null (warned once) if unreadable.
FontFace* Load(const std::string& file, int index);
/// Sets the FreeType size of the face to `pixels` if it differs.
bool SetRasterSize(FontFace& face, int pixels);
}   // namespace FontFaces
