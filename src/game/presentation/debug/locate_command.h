#pragma once

namespace qh {

/// The console's `locate`, offered with the setting `allow_debug_info`: where the local player stands and looks, and
/// which way to turn the view to look at a bot, another player or an object of the scene.
///
///     locate                  the player: place, view, health, counts, hands and how far each gun points off the view
///     locate bot              the living bot nearest the crosshair within 30 m, by its chest
///     locate NAME             the player or bot of that name, else the scene's object of that name or path
void RegisterLocateCommand();

}  // namespace qh
