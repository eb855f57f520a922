#pragma once
// The one table of which component belongs to which system, for the per-system frame times
// of --stats ("input", "operator", "hostiles", ...). A system built later adds its row here.
namespace SystemLabels {
/// Labels the game's component types; called once at start-up.
void Register();
}   // namespace SystemLabels
