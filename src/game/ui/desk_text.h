#pragma once

#include "engine/scene/component.h"

namespace qh {

/// At a desk, where a headset player reads what to do with the hands, the text beside it says it with the keys.
class DeskText : public Component {
public:
    static void Describe(Type<DeskText>& type);

    std::string text;

private:
    void OnEnable() override;
};

}  // namespace qh
