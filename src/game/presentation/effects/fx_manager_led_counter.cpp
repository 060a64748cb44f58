/*
 * Shows a number by shifting the texture of each material to the atlas cell of its digit, after
 * limiting the value to what the row can hold.
 */
#include "engine/render/assets/material.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {
namespace {

// Cells of the digit atlas.
constexpr Vec2 kAsteriskOffset{0.25f, 0.0f};
constexpr Vec2 kDigitOffsets[10] = {{0.0f, 0.0f},    {-0.25f, 0.5f}, {0.0f, 0.5f},   {0.25f, 0.5f}, {0.5f, 0.5f},
                                    {-0.25f, 0.25f}, {0.0f, 0.25f},  {0.25f, 0.25f}, {0.5f, 0.25f}, {-0.25f, 0.0f}};

// Three digits give 1000 - 1 = 999. Ten digits would give 9999999999, which does not fit an int,
// hence the limit at nine.
int LargestWithDigits(size_t digits) {
    return digits > 9 ? std::numeric_limits<int>::max() : static_cast<int>(std::pow(10.0, digits)) - 1;
}

}  // namespace

void FXManager::UpdateLedCounter(std::span<const std::shared_ptr<Material>> materials, Color textColor, int value,
                                 int redValue) {
    const bool unlimited = value == -1;
    const int shown = std::min(value, LargestWithDigits(materials.size()));
    int rest = std::max(shown, 0);
    for (const std::shared_ptr<Material>& material : materials) {
        if (material) {
            material->SetTextureOffset(unlimited ? kAsteriskOffset : kDigitOffsets[rest % 10]);
            material->SetColor(unlimited || shown <= redValue ? kRed : textColor);
        }
        // Runs for a null material too, so that the later digits keep their places.
        rest /= 10;
    }
}

}  // namespace qh
