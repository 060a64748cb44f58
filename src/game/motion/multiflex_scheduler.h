#pragma once

#include "engine/scene/component.h"

namespace qh {

class Flex;

/// The scene's one driver of bone chains: it steps the registered chains itself, once a frame each.
class MultiflexScheduler : public Component {
public:
    /// When jobs are scheduled.
    enum class Mode { LateFrame, Delayed };

    static void Describe(Type<MultiflexScheduler>& type);

    /// Takes the chain over, and switches the component off so that the engine no longer steps it.
    void Add(Flex& flex);
    void Remove(Flex& flex);

    Mode mode = Mode::LateFrame;
    std::vector<Ref<Flex>> flexList;
    float msecMultiflex = 0.0f;  ///< of the last late frame
    float msecFlex = 0.0f;

private:
    void OnFrame() override;
    void OnLateFrame() override;
};

}  // namespace qh
