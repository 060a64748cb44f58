#include "engine/host/station.h"

namespace qh {

std::unique_ptr<Station> Station::Open() {
    return nullptr;
}

std::unique_ptr<Station> Station::Headless() {
    return std::make_unique<Station>();
}

}  // namespace qh
