#pragma once

#include <memory>
#include <utility>

namespace qh {

/// Where the back end keeps its copy of a mesh, texture or shader. Copying the owner leaves that copy behind.
class GpuCopy {
public:
    GpuCopy() = default;
    GpuCopy(const GpuCopy&) {}
    GpuCopy& operator=(const GpuCopy&) {  // NOLINT(bugprone-unhandled-self-assignment): keeps nothing of the other
        MarkStale();
        return *this;
    }

    void MarkStale() { stale = true; }
    /// True once after each change.
    bool TakeStale() const { return std::exchange(stale, false); }

    /// Made on first use. One owner always asks for the same type.
    template <class T>
    T& As() const {
        if (!data) data = std::make_shared<T>();
        return *static_cast<T*>(data.get());
    }

private:
    mutable std::shared_ptr<void> data;
    mutable bool stale = true;
};

}  // namespace qh
