#pragma once

#include <string_view>

#include "engine/scene/object.h"

/// Templates are the files below content/templates, named by their path there: "Player/Player_Male".
namespace qh::Templates {

bool Exists(std::string_view name);

/// The template, loaded on first use; null for an unknown name, a ContentError for a broken file.
/// Its components can be read, but never run a hook. Instantiate makes a living copy.
Ref<Object> Find(std::string_view name);

}  // namespace qh::Templates
