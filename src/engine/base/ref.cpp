#include "engine/base/ref.h"

#include <vector>

namespace qh {
namespace {

// Slot 0 never matches the generation 0 of a null Ref.
constinit uint32_t nullGeneration = 1;

struct Slots {
    std::vector<uint32_t> generations{nullGeneration};
    std::vector<uint32_t> vacant;
};

Slots& TheSlots() {
    // Never destroyed: static things are tracked too, and go in any order.
    static Slots& slots = *new Slots;
    return slots;
}

}  // namespace

constinit uint32_t* detail::generations = &nullGeneration;

void detail::ThrowNullRef(const std::type_info& pointerType) {
    ThrowFault("followed a null {}", NameOfType(pointerType));
}

Tracked::Tracked() {
    Slots& slots = TheSlots();
    if (slots.vacant.empty()) {
        id.slot = static_cast<uint32_t>(slots.generations.size());
        slots.generations.push_back(1);
        detail::generations = slots.generations.data();
    } else {
        id.slot = slots.vacant.back();
        slots.vacant.pop_back();
    }
    id.generation = slots.generations[id.slot];
}

Tracked::~Tracked() {
    Retire();
}

size_t Tracked::LiveCount() {
    const Slots& slots = TheSlots();
    return slots.generations.size() - 1 - slots.vacant.size();  // slot 0 belongs to the null Ref
}

std::string Tracked::DebugName() const {
    return NameOfType(typeid(*this));
}

void Tracked::Retire() {
    if (!id.IsAlive()) return;
    Slots& slots = TheSlots();
    ++slots.generations[id.slot];
    slots.vacant.push_back(id.slot);
}

}  // namespace qh
