#pragma once
// Builds baked houses into scenes. Registered with the scene manager, it knows every scene named
// in the baked folder's index (scenes.json, written by housebake) and builds it in three steps:
// read the baked file; the house's geometry (floors, walls, furniture, roof, authoring-only
// dressing) with its colliders on layers 6 and 11, surface and wall tags; then the camera, the
// scene's bootstrap, doors, windows, televisions and the MapRuntime. A scene whose bootstrap
// is not registered yet shows the house from above under flat light.
#include <memory>
#include <string>

#include "game/world/BakedHouse.h"

class MapRuntime;
class Node;
class Scene;

namespace HouseLoader {
/// Adds the house loader to the scene manager.
void Register();

/// Where baked houses are read from: $QB_HOUSE_DIR, else houses/ beside the executable, else
/// the build tree's.
std::string BakedDir();
/// The baked file behind a scene name, or empty when the index does not list it.
std::string FileOf(const std::string& scene);
/// Reads a baked house; none (warned, with the file and the reason) when it cannot.
std::unique_ptr<BakedHouse> Read(const std::string& path);

/// Builds the house's geometry: everything but the camera, the bootstrap and the map.
/// Returns the node that holds it ("House").
Node* BuildGeometry(Scene& scene, const BakedHouse& house);
/// Builds the doors, windows and televisions under `root` and the MapRuntime that lists them.
MapRuntime* BuildMap(Scene& scene, Node& root, const BakedHouse& house);
/// The whole scene at once, as the loader's steps build it (tests, tools).
MapRuntime* BuildScene(Scene& scene, const BakedHouse& house);
}   // namespace HouseLoader
