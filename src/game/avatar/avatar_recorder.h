#pragma once

#include "engine/scene/component.h"
#include "game/hands/hand_types.h"

namespace qh {

/// Records a performer's head and hands, and plays recordings back onto a puppet.
class AvatarRecorder : public Component {
public:
    /// What happened to the guns in a frame. The values are stored in recordings.
    enum class FrameBits {
        None = 0,
        DeltaFrame = 1,
        LeftShotFired = 2,
        RightShotFired = 4,
        LeftGunGrabbed = 8,
        RightGunGrabbed = 16,
        LeftGunReloaded = 32,
        RightGunReloaded = 64,
        LeftGunHolstered = 128,
        RightGunHolstered = 256,
        ReloadTrimmed = 512,
    };

    /// One frame of a performance. Poses are in the space of the body's camera rig proxy.
    struct AvatarFrame {
        bool Has(FrameBits bit) const { return (fbits & int(bit)) != 0; }

        float ftime = 0.0f;  ///< seconds since the start of the recording
        int fbits = 0;       ///< FrameBits
        HandPose lhpose = HandPose::Open;
        HandPose rhpose = HandPose::Open;
        Vec3 campos = kZero;
        Quat camrot = kIdentity;
        Vec3 lhp = kZero;
        Quat lhr = kIdentity;
        Vec3 rhp = kZero;
        Quat rhr = kIdentity;
    };
};

}  // namespace qh
