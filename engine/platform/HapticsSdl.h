#pragma once

#include "engine/platform/Haptics.h"

#include <memory>
#include <string>

namespace Engine
{

// The first haptic device SDL finds that can rumble, as a HapticDevice; nullptr with the reason in status when
// there is none, which is the normal case on a desktop.
std::unique_ptr<HapticDevice> OpenSdlRumbleDevice(std::string& status);

} // namespace Engine
