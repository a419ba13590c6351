#include "sdk/ServiceRecord.h"

#include "engine/platform/Log.h"

#include "sdk/Dispatcher.h"

#include <cmath>

namespace Sdk
{

void ServiceRecord::Open(std::filesystem::path file)
{
    Close();
    _file = std::move(file);
}

void ServiceRecord::Close()
{
    if (_out.is_open())
    {
        _out.close();
    }
    _file.clear();
    _failed = false;
}

bool ServiceRecord::Write(const nlohmann::ordered_json& fields)
{
    if (_file.empty())
    {
        return false;
    }
    if (!_out.is_open())
    {
        std::error_code ec;
        std::filesystem::create_directories(_file.parent_path(), ec);
        _out.open(_file, std::ios::app);
    }
    nlohmann::ordered_json line{{"t", std::round(Dispatcher::Now() * 1000.0) / 1000.0}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
    {
        line[it.key()] = it.value();
    }
    _out << line.dump() << '\n';
    _out.flush();
    if (!_out)
    {
        if (!_failed)
        {
            Engine::Log::Error("could not write " + _file.string() + "; its lines are dropped");
            _failed = true;
        }
        _out.close();
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << text;
        if (!out)
        {
            Engine::Log::Error("could not write " + path.string());
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec)
    {
        Engine::Log::Error("could not write " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

nlohmann::json ReadJsonObject(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in)
    {
        return nlohmann::json::object();
    }
    try
    {
        nlohmann::json value = nlohmann::json::parse(in, nullptr, true, true);
        if (value.is_object())
        {
            return value;
        }
        Engine::Log::Error(path.string() + ": expected a JSON object; the defaults hold");
    }
    catch (const nlohmann::json::exception& e)
    {
        Engine::Log::Error(path.string() + ": not valid JSON (" + e.what() + "); the defaults hold");
    }
    return nlohmann::json::object();
}

} // namespace Sdk
