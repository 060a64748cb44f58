#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Keeps one networked prop alive at its place: the master creates it, and creates it again once it is gone.
class PropSpawnPoint : public Component {
public:
    static void Describe(Type<PropSpawnPoint>& type);

    Ref<Object> prop;  ///< the template, from the weapons folder

    const std::string& Address() const { return address; }
    Ref<Object> Instance() const { return instance; }

private:
    void OnStart() override;
    void OnFrame() override;

    Ref<Object> instance;  ///< the prop that this client created
    std::string address;
};

}  // namespace qh
