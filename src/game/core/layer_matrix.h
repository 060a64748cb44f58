#pragma once

namespace qh {

/// Tells physics which layers pass through each other. Queries have their own masks, and ignore this.
void SetLayerMatrix();

}  // namespace qh
