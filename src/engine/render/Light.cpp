/*
 * Registers a light while it is enabled and unregisters it when disabled.
 */
#include "engine/render/Light.h"

#include "engine/render/Registry.h"

void Light::OnEnable() { Registry<Light>::Add(this, registryIndex_); }
void Light::OnDisable() { Registry<Light>::Remove(this, registryIndex_); }
