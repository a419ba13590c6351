#pragma once

#include <memory>
#include <string>

#include "engine/platform/Haptics.h"

namespace Engine
{

// The first haptic device SDL finds that can rumble, as a HapticDevice; nullptr with the reason in status when
// there is none, which is the normal case on a desktop.
std::unique_ptr<HapticDevice> OpenSdlRumbleDevice(std::string& status);

} // namespace Engine
