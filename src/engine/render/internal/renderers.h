#pragma once

#include "engine/render/components/renderer.h"

namespace qh {

/// The enabled renderers, and the batches into which the still ones have been merged.
class Renderers {
public:
    static void Add(Renderer& renderer);
    static void Remove(Renderer& renderer);
    static const std::vector<Renderer*>& All();

    /// Has the next UpdateBatches merge what is enabled then.
    static void NoteSceneLoad();
    /// Also takes whatever has moved out of its batch, for good.
    static void UpdateBatches();

private:
    static void BuildBatches();
};

}  // namespace qh
