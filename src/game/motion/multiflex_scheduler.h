#pragma once

#include "engine/scene/component.h"

namespace qh {

class Flex;
class Multiflex;
class TextMesh;

/// The scene's one driver of bone chains: it runs the job-based chains on worker threads and steps the plain ones
/// itself, once a frame each, and measures what each kind costs late in the frame.
class MultiflexScheduler : public Component {
public:
    /// When jobs are scheduled: late in the frame, or in the per-frame call to be finished late in the frame.
    enum class Mode { LateFrame = 0, Delayed = 1 };

    static void Describe(Type<MultiflexScheduler>& type);
    /// The first scheduler on an active object, as a search of the scene would find it, but without one: every chain
    /// of every figure that enters asks for it, and a search costs more with each figure already there.
    static Ref<MultiflexScheduler> Find();

    void Add(Multiflex& multiflex);
    void Remove(Multiflex& multiflex);
    /// Takes the chain over, and switches the component off so that the engine no longer steps it.
    void Add(Flex& flex);
    void Remove(Flex& flex);
    /// Reads every job-based chain, then schedules them all.
    void Schedule();

    Mode mode = Mode::LateFrame;
    std::vector<Ref<Multiflex>> list;
    std::vector<Ref<Flex>> flexList;
    Ref<TextMesh> m;
    Ref<TextMesh> f;
    float msecMultiflex = 0.0f;  ///< of the last late frame
    float msecFlex = 0.0f;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDestroy() override;

    Routine ShowTimings();

    static inline std::vector<Ref<MultiflexScheduler>> schedulers;  ///< in the order of their creates
};

}  // namespace qh
