/*
 * Opens a path once and judges the open descriptor rather than the name, so what was checked is
 * what gets read. A regular file within the limit is read whole into memory; an absent one leaves
 * the result as it started, and other failures give a refusal with a phrase that can follow the
 * file's name. The check for a file about to be written looks at the path itself and shares the
 * wording for kinds of file.
 */
#include "engine/platform/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Engine
{

namespace
{

std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
    {
        return "is a directory";
    }
    if (S_ISFIFO(mode))
    {
        return "is a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode))
    {
        return "is a device";
    }
    if (S_ISSOCK(mode))
    {
        return "is a socket";
    }
    return "is not a regular file";
}

// Closes the descriptor on every return path of the read. Copying is off because two owners would
// close the same number twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : _fd(fd)
    {}

    ~FileDescriptor()
    {
        if (_fd >= 0)
        {
            close(_fd);
        }
    }

    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return _fd; }

private:
    int _fd;
};

} // namespace

DataFileRead ReadDataFile(const std::filesystem::path& path, std::uintmax_t maxBytes)
{
    DataFileRead read;
    // Non-blocking: opening a FIFO with no writer, or a device, must not wait.
    const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0)
    {
        const int error = errno;
        // ENOTDIR means a parent in the path is no directory, so the file cannot exist either;
        // both leave the default, Missing.
        if (error == ENOENT || error == ENOTDIR)
        {
            return read;
        }
        read.Result = DataFileRead::Outcome::Refused;
        read.Problem = std::string("cannot be opened (") + std::strerror(error) + ")";
        return read;
    }

    struct stat info
    {};

    // From here an early return only has to set Problem; the outcome turns to Read at the very
    // end.
    read.Result = DataFileRead::Outcome::Refused;
    if (fstat(fd.Get(), &info) != 0)
    {
        read.Problem = std::string("cannot be examined (") + std::strerror(errno) + ")";
        return read;
    }
    if (!S_ISREG(info.st_mode))
    {
        read.Problem = KindOf(info.st_mode);
        return read;
    }
    const auto tooLarge = [&](std::uintmax_t size) {
        read.Problem = "is " + std::to_string(size) + " bytes, more than " + std::to_string(maxBytes);
    };
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    {
        tooLarge(static_cast<std::uintmax_t>(info.st_size));
        return read;
    }
    // Read to the end rather than to the size seen: a file that grows meanwhile is caught by the limit.
    std::string text;
    // The spare byte leaves room to see the end: a 100-byte file gets 101, and once 100 are in,
    // the next read returns 0 without growing the buffer.
    text.resize(static_cast<size_t>(info.st_size) + 1);
    size_t used = 0;
    while (true)
    {
        if (used == text.size())
        {
            if (text.size() > maxBytes)
            {
                tooLarge(text.size());
                return read;
            }
            // One byte past the limit is enough to prove a file too large, so growth stops there;
            // below it, a full 101-byte buffer becomes 4298.
            text.resize(std::min<std::uintmax_t>(maxBytes + 1, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd.Get(), text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            read.Problem = std::string("cannot be read (") + std::strerror(errno) + ")";
            return read;
        }
        if (n == 0)
        {
            break;
        }
        used += static_cast<size_t>(n);
    }
    if (used > maxBytes)
    {
        tooLarge(used);
        return read;
    }
    text.resize(used);
    read.Result = DataFileRead::Outcome::Read;
    read.Text = std::move(text);
    return read;
}

std::string NotWritableAsFile(const std::filesystem::path& path)
{
    struct stat info
    {};

    if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
    {
        return {};
    }
    return KindOf(info.st_mode);
}

} // namespace Engine
