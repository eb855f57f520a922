#pragma once
// The asset record: every model, material, mesh, shader, sound, font and sprite the game
// draws or plays, built in code once and kept for the process. It is loaded by the resource
// name "GameAssets"; each group is filled by a builder that registers with AddBuilder before
// the first load. A field may be empty (null, or an empty list) until its group's builder
// exists, and every reader copes with that.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Node;
class Scene;
class Mesh;
class Material;
class Shader;
class Texture;
struct PostProfile;
class AudioClip;
class SoundBank;
struct SoundLibrary;
class Font;
struct Sprite;

/// A model template: builds the model's node tree in `scene` and returns its root.
using ModelTemplate = std::function<Node*(Scene& scene)>;

struct GameAssets {
    // character models
    ModelTemplate operatorPrefab;
    std::vector<uint8_t> operatorSlots;          ///< paint slot per vertex of the operator mesh
    std::vector<ModelTemplate> rifleFinishes;    ///< by finish item index
    std::vector<ModelTemplate> hostilePrefabs;   ///< appearance variants
    ModelTemplate hostagePrefab;
    // weapon models
    ModelTemplate rifle, pistol, shotgun, smg, enemyRifle;
    // effect materials
    Material* fxSpark = nullptr;
    Material* fxSmoke = nullptr;
    Material* fxSmokeScreen = nullptr;
    Material* fxSolid = nullptr;
    Material* fxGlowDim = nullptr;
    Material* fxTracer = nullptr;
    Material* fxMuzzle = nullptr;
    Material* fxLaser = nullptr;
    Material* fxLaserDot = nullptr;
    Material* decalHole = nullptr;
    Material* decalBlood = nullptr;
    Material* decalBloodWet = nullptr;
    Material* beam = nullptr;
    Material* casingMaterial = nullptr;
    // meshes
    Mesh* casingMesh = nullptr;
    Mesh* grenadeMesh = nullptr;
    Material* grenadeMat = nullptr;   ///< grenades and breaching charges
    Mesh* quadMesh = nullptr;
    Mesh* beamMesh = nullptr;
    Mesh* blobMesh = nullptr;
    Material* blobMaterial = nullptr;
    // shaders and rendering
    Shader* visionFan = nullptr;
    Shader* visionBlend = nullptr;
    PostProfile* postProfile = nullptr;
    Texture* flashlightCookie = nullptr;
    // sound
    std::vector<SoundBank*> sounds;
    AudioClip* ambienceLoop = nullptr;
    AudioClip* tensionLoop = nullptr;
    AudioClip* ringLoop = nullptr;
    AudioClip* musicLoop = nullptr;
    std::shared_ptr<SoundLibrary> soundLibrary;   ///< owns the banks and clips above
    // fonts
    Font* fontDisplay = nullptr;
    Font* fontBody = nullptr;
    Font* fontMono = nullptr;
    Font* fontKorean = nullptr;
    Font* fontJapanese = nullptr;
    Font* fontChineseSC = nullptr;
    Font* fontChineseTC = nullptr;
    Font* fontThai = nullptr;
    // sprites
    Sprite *ring = nullptr, *ringThin = nullptr, *ringTicks = nullptr, *disc = nullptr, *softDisc = nullptr;
    Sprite *iconReload = nullptr, *iconFlash = nullptr, *iconFrag = nullptr, *iconSmoke = nullptr;
    Sprite *iconShout = nullptr, *iconBreach = nullptr, *iconCam = nullptr, *iconDisarm = nullptr;
    Sprite* iconTrap = nullptr;
    std::vector<Sprite*> gunIcons;
    Sprite* iconSuppressor = nullptr;
    std::vector<Sprite*> badgeIcons;
    Sprite *laurel = nullptr, *iconDoor = nullptr, *iconKick = nullptr, *iconPause = nullptr;
    Sprite *iconBullet = nullptr, *iconShield = nullptr, *bracket = nullptr, *fadeH = nullptr;
    Sprite *iconCredit = nullptr, *iconLock = nullptr, *iconAd = nullptr, *iconGear = nullptr;
    Sprite *iconHelp = nullptr, *iconClose = nullptr, *iconCrate = nullptr, *iconStar = nullptr;
    Sprite *iconOps = nullptr, *iconLoadout = nullptr, *iconStore = nullptr, *iconRecords = nullptr;

    /// The record, built on first use by every registered builder in registration order.
    static GameAssets* Load();
    /// Adds a builder of one group of fields; it runs when the record is first built.
    static void AddBuilder(std::function<void(GameAssets&)> builder);
    /// The resource name the record is loaded by.
    static constexpr const char* ResourceName = "GameAssets";
};
