/*
 * Reads a mask by testing for a number, then for text, and otherwise joining the items: Water and
 * UI give 16 | 32 = 48.
 */
#include "engine/scene/layers.h"

#include "engine/scene/types/codec.h"

namespace qh {

LayerMask LayerMask::Read(const Reader& reader) {
    if (reader.IsNumber()) return LayerMask(reader.As<uint32_t>());
    if (reader.IsText()) return reader.Text() == "All" ? All() : LayerMask(reader.As<Layer>());
    LayerMask mask;
    for (const Reader& item : reader.Items()) mask = mask | item.As<Layer>();
    return mask;
}

}  // namespace qh
