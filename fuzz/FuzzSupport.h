#pragma once

#include "engine/platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares: the input as text, and logs kept quiet (a target logs an error for nearly
// every input; printing them would be most of its time).
namespace Fuzz
{

inline std::string_view Text(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Keeps the logs of one run in memory, dropped at its end.
struct QuietLogs
{
    Engine::LogCapture Capture;
};

} // namespace Fuzz
