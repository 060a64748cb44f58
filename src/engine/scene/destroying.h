#pragma once

namespace qh {

class Component;

/// True from a destroy of the component, its object or an ancestor until the end of the frame that carries it out.
/// Meanwhile the component still gets remote and timed calls, among them its own client's calls that run at once.
bool IsBeingDestroyed(const Component& component);

}  // namespace qh
