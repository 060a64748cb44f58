#pragma once

#include "game/ai/bots/avatar_bot.h"

namespace qh {

/// The bot of the wave modes, which aims from farther and turns faster.
class HordematchBot : public AvatarBot {
public:
    static void Describe(Type<HordematchBot>& type);

protected:
    void OnCreate() override;
};

}  // namespace qh
