#include "engine/render/Light.h"

#include "engine/render/Registry.h"

Light::~Light() { Registry<Light>::Remove(this, registryIndex_); }
void Light::OnEnable() { Registry<Light>::Add(this, registryIndex_); }
void Light::OnDisable() { Registry<Light>::Remove(this, registryIndex_); }
