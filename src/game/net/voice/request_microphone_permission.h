#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Asks for leave to record, once in the process. The answer is seen when the application resumes.
class RequestMicrophonePermission : public Component {
public:
    static inline bool HasMicrophonePermission = false;

private:
    void OnCreate() override;
    void OnPause(bool paused) override;

    static inline bool permissionRequested = false;
};

}  // namespace qh
