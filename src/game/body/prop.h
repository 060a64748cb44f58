#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Something a body wears, such as a hat, that hears of the body's hits, deaths and resets.
class Prop : public Component {
public:
    static void Describe(Type<Prop>& type);

    virtual void OnKill() = 0;
    virtual void OnHit() = 0;
    virtual void OnReset() = 0;
};

}  // namespace qh
