#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// A data directory of the process's own, holding the input as one of the files the services read.
namespace Fuzz
{

inline std::filesystem::path DataDirWith(const std::string& file, const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brindlemoss-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return dir;
}

} // namespace Fuzz
