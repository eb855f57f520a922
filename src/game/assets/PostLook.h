#pragma once
// The game's authored post look: a soft vignette that frames the house, a touch of contrast,
// no aberration until something hurts. PostFx copies it and drives the copy.
struct PostProfile;

namespace PostLook {
/// The profile of the asset record; lives for the process.
PostProfile* Profile();
}   // namespace PostLook
