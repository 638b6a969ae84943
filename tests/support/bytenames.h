#pragma once
// Files reached by the bytes of their names, as the system has them: for names that are not
// UTF-8, which QFile would encode into other bytes.

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// The names in a folder, sorted; "." and ".." left out.
inline QList<QByteArray> NamesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *entries = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(entries))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(entries);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The whole file, or "<no file>".
inline QByteArray BytesOf(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArrayLiteral("<no file>");
    QByteArray content;
    char buffer[65536];
    for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

inline bool WriteBytes(const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return written;
}

// Empties a folder by the bytes of its names, which QTemporaryDir cannot remove otherwise.
inline void RemoveAllIn(const QByteArray &folder)
{
    std::error_code ignored;
    for (const QByteArray &name : NamesIn(folder))
        std::filesystem::remove_all(std::filesystem::path(std::string(folder + '/' + name)), ignored);
}
