/*
 * Loads font files into one store for the whole program, keyed by path and face index, so a face
 * opened once is handed out again by pointer. Loading opens the same bytes twice, for HarfBuzz and
 * for FreeType, then reads the vertical metrics in ems. A FreeType face has one current size, so
 * SetRasterSize must run before a glyph is rasterised.
 */
#include "engine/ui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <map>
#include <memory>
#include <set>

#include "engine/core/Log.h"

namespace {
struct FaceStore {
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces;
    std::set<std::pair<std::string, int>> failed;

    FaceStore() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            QB_WARN("Ui", "FreeType did not start; text draws nothing");
        }
    }
    // FreeType reads the blob's memory without copying it, so each FreeType face closes before its
    // blob goes, and the library closes after its faces.
    ~FaceStore() {
        for (auto& [key, face] : faces) {
            if (face->ftFace) FT_Done_Face(face->ftFace);
            hb_font_destroy(face->hbFont);
            hb_blob_destroy(face->blob);
        }
        faces.clear();
        if (library) FT_Done_FreeType(library);
    }
};
FaceStore& Store() {
    static FaceStore store;
    return store;
}
}   // namespace

uint32_t FontFace::GlyphFor(char32_t c) const {
    hb_codepoint_t g = 0;
    return hbFont && hb_font_get_nominal_glyph(hbFont, c, &g) ? g : 0;
}

FontFace* FontFaces::Load(const std::string& file, int index) {
    auto& store = Store();
    auto key = std::make_pair(file, index);
    if (auto it = store.faces.find(key); it != store.faces.end()) return it->second.get();
    // A pair that failed once is not tried again, which keeps it to one warning.
    if (store.failed.count(key) || !store.library) return nullptr;

    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    unsigned count = blob ? hb_face_count(blob) : 0;
    if (!blob || index < 0 || static_cast<unsigned>(index) >= count) {
        QB_WARN("Ui", "cannot read font {} (face {})", file, index);
        hb_blob_destroy(blob);
        store.failed.insert(key);
        return nullptr;
    }
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    FT_Face ft = nullptr;
    if (FT_New_Memory_Face(store.library, reinterpret_cast<const FT_Byte*>(data), static_cast<FT_Long>(length), index,
                           &ft) != 0) {
        QB_WARN("Ui", "FreeType cannot open font {} (face {})", file, index);
        hb_blob_destroy(blob);
        store.failed.insert(key);
        return nullptr;
    }
    auto face = std::make_unique<FontFace>();
    face->file = file;
    face->index = index;
    // Ids start at 1 and follow the count of loaded faces, which does not shrink while the store
    // lives.
    face->id = static_cast<uint16_t>(store.faces.size() + 1);
    face->blob = blob;
    face->ftFace = ft;
    // The font keeps its own reference to the face, and the face to the blob, so the local
    // reference can be dropped at once.
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    face->hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    face->unitsPerEm = static_cast<int>(hb_face_get_upem(hb_font_get_face(face->hbFont)));
    // Shaping happens in font units: positions are exact and independent of the drawn size.
    hb_font_set_scale(face->hbFont, face->unitsPerEm, face->unitsPerEm);
    hb_ot_font_set_funcs(face->hbFont);

    float upem = static_cast<float>(face->unitsPerEm);
    hb_font_extents_t ext{};
    // HarfBuzz gives the descender as negative below the baseline, so the sign flips: at 1000
    // units per em, -240 becomes 0.24. Without extents the defaults in FontFace stand.
    if (hb_font_get_h_extents(face->hbFont, &ext)) {
        face->ascender = ext.ascender / upem;
        face->descender = -ext.descender / upem;
        face->lineGap = ext.line_gap / upem;
    }
    hb_position_t pos = 0, thick = 0;
    if (hb_ot_metrics_get_position(face->hbFont, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &pos))
        face->underlinePosition = -pos / upem;
    // A zero thickness would make underlines vanish, so the default stays in that case.
    if (hb_ot_metrics_get_position(face->hbFont, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &thick) && thick > 0)
        face->underlineThickness = thick / upem;
    FontFace* raw = face.get();
    store.faces.emplace(key, std::move(face));
    return raw;
}

bool FontFaces::SetRasterSize(FontFace& face, int pixels) {
    if (!face.ftFace) return false;
    if (face.rasterSize == pixels) return true;
    // Width 0 means the same as the height. The remembered size changes only on success, so a
    // refused size is tried again on the next call.
    if (FT_Set_Pixel_Sizes(face.ftFace, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
    face.rasterSize = pixels;
    return true;
}
