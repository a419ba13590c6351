/*
 * Appends JSON lines to a file and sets that file aside once the next line would take it past its
 * limit; separate helpers replace a whole file and read JSON with fallbacks. Open only stores the
 * path, while Write opens the file, stamps the line and calls Rotate when needed. After a failed
 * write the record stays in use: each later Write tries the file again, but the failure is logged
 * once until Close.
 */
#include "sdk/ServiceRecord.h"

#include "engine/platform/DataFile.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"

#include "sdk/Dispatcher.h"

#include <cmath>
#include <iterator>

namespace Sdk
{

void ServiceRecord::Open(std::filesystem::path file, std::uintmax_t maxBytes)
{
    // Has to come before the new path is stored, because Close empties _file. It also clears
    // _failed, so the new file can log its own failure.
    Close();
    _file = std::move(file);
    _maxBytes = maxBytes;
}

void ServiceRecord::Rotate()
{
    _out.close();
    std::error_code ec;
    std::filesystem::path older = _file;
    older += ".1";
    std::filesystem::rename(_file, older, ec);
    if (ec)
    {
        Engine::Log::Error("could not rotate " + _file.string() + ": " + ec.message());
    }
    _out.clear();
    // If the rename failed, the old lines are still in _file, and truncating would lose them; the
    // new lines then go on at its end.
    _out.open(_file, ec ? std::ios::app : std::ios::trunc);
    _size = 0;
}

void ServiceRecord::Close()
{
    if (_out.is_open())
    {
        _out.close();
    }
    _file.clear();
    _failed = false;
    _size = 0;
}

bool ServiceRecord::Write(const nlohmann::ordered_json& fields)
{
    if (_file.empty())
    {
        return false;
    }
    if (!_out.is_open())
    {
        // A FIFO or a directory in the record's place would hold the game at the open, or fail every line.
        if (const std::string odd = Engine::NotWritableAsFile(_file); !odd.empty())
        {
            if (!_failed)
            {
                Engine::Log::Error(_file.string() + " " + odd + "; its lines are dropped");
                _failed = true;
            }
            return false;
        }
        std::error_code ec;
        std::filesystem::create_directories(_file.parent_path(), ec);
        _out.open(_file, std::ios::app);
        // Lines from earlier runs count towards the limit too. On success file_size clears ec, so
        // an error from create_directories does not linger here.
        const std::uintmax_t size = std::filesystem::file_size(_file, ec);
        _size = ec ? 0 : size;
    }
    // Rounded to milliseconds: 12.34567 becomes 12.346.
    nlohmann::ordered_json line{{"t", std::round(Dispatcher::Now() * 1000.0) / 1000.0}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
    {
        // A field that is itself called "t" replaces the stamp but keeps its place at the front.
        line[it.key()] = it.value();
    }
    const std::string text = line.dump();
    // The 1 is the newline. With a limit of 100, 95 bytes written and a text of 5, 101 is too many
    // and the file rotates. An empty file takes a line of any length, since rotating it would gain
    // nothing.
    if (_size > 0 && _size + text.size() + 1 > _maxBytes)
    {
        Rotate();
    }
    _out << text << '\n';
    _out.flush();
    _size += text.size() + 1;
    if (!_out)
    {
        if (!_failed)
        {
            Engine::Log::Error("could not write " + _file.string() + "; its lines are dropped");
            _failed = true;
        }
        // Closing sends the next Write through the opening branch again, so the record resumes
        // once the file can be written.
        _out.close();
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Stands beside the target so that the rename stays within one folder: a/b.json is first
    // written as a/b.json.tmp.
    const std::filesystem::path temp = path.string() + ".tmp";
    // The rename replaces whatever stands at path; only the file opened here must not be one that blocks.
    if (const std::string odd = Engine::NotWritableAsFile(temp); !odd.empty())
    {
        Engine::Log::Error("could not write " + path.string() + ": " + temp.string() + " " + odd);
        return false;
    }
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
    const Engine::DataFileRead file = Engine::ReadDataFile(path);
    if (file.Result == Engine::DataFileRead::Outcome::Missing)
    {
        return nlohmann::json::object();
    }
    if (!file.Ok())
    {
        Engine::Log::Error(path.string() + " " + file.Problem + "; the defaults hold");
        return nlohmann::json::object();
    }
    const std::string& text = file.Text;
    if (const std::string deep = Engine::CheckJsonDepth(text, path.string()); !deep.empty())
    {
        Engine::Log::Error(deep + "; the defaults hold");
        return nlohmann::json::object();
    }
    try
    {
        nlohmann::json value = nlohmann::json::parse(text, nullptr, true, true);
        if (value.is_object())
        {
            return value;
        }
        Engine::Log::Error(path.string() + ": expected a JSON object; the defaults hold");
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error(Engine::DescribeJsonError(path.string() + ": not valid JSON", e.what()) +
                           "; the defaults hold");
    }
    return nlohmann::json::object();
}

bool ReadJsonFlag(const nlohmann::json& object, const char* key, bool fallback, const std::filesystem::path& where)
{
    // On a value that is not an object, find gives end, so the caller gets the fallback and no
    // error line.
    auto it = object.find(key);
    if (it == object.end())
    {
        return fallback;
    }
    if (!it->is_boolean())
    {
        Engine::Log::Error(where.string() + ": \"" + key + "\" must be true or false; using " +
                           (fallback ? "true" : "false"));
        return fallback;
    }
    return it->get<bool>();
}

} // namespace Sdk
