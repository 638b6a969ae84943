#pragma once
// The system's error number of the call that just failed, as EComPort messages carry it:
// errno on POSIX systems, GetLastError() on Windows. Qt SerialPort leaves it as the failing
// system call set it, so it is read right after a QSerialPort call returned false and before
// anything else can touch it.

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <locale.h>
#endif

namespace kx4 {

namespace SystemError {

#ifdef _WIN32
inline void Clear() { ::SetLastError(0); }
inline int Last() { return static_cast<int>(::GetLastError()); }

// For failures that Qt reports without a system call behind them.
inline constexpr int kNotFound = ERROR_FILE_NOT_FOUND;
inline constexpr int kAccessDenied = ERROR_ACCESS_DENIED;
inline constexpr int kBusy = ERROR_ACCESS_DENIED;
inline constexpr int kInvalid = ERROR_INVALID_PARAMETER;
inline constexpr int kIo = ERROR_GEN_FAILURE;
inline constexpr int kBadHandle = ERROR_INVALID_HANDLE;
// Windows serial drivers always have modem lines.
inline constexpr int kNoModemLines = -1;
#else
inline void Clear() { errno = 0; }
inline int Last() { return errno; }

inline constexpr int kNotFound = ENOENT;
inline constexpr int kAccessDenied = EACCES;
inline constexpr int kBusy = EBUSY;
inline constexpr int kInvalid = EINVAL;
inline constexpr int kIo = EIO;
inline constexpr int kBadHandle = EBADF;
// What the modem-line ioctls answer on a device without such lines (a pseudo-terminal).
inline constexpr int kNoModemLines = ENOTTY;
#endif

// The system's words for an error number, in English whatever the locale, starting in lower
// case as the middle of a sentence: "permission denied".
std::string Description(int code);

} // namespace SystemError

} // namespace kx4
