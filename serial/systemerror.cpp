/*
 * Turns a system error number into English text that can sit mid-sentence, whatever the locale.
 */
#include "serial/systemerror.h"

#include <cctype>

namespace kx4 {

namespace SystemError {

std::string Description(int code)
{
    std::string text;
#ifdef _WIN32
    char buffer[512] = {};
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                          DWORD(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer,
                                          sizeof buffer, nullptr);
    text.assign(buffer, length);
    // FormatMessage ends its text with a period and a CR LF, which are stripped here.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
#else
    // The C locale's texts: the operator's locale may translate strerror().
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    // When newlocale failed, c is null and plain strerror is used instead.
    text = c ? ::strerror_l(code, c) : std::strerror(code);
#endif
    // A failed FormatMessage gives length 0, so the text then reads, for example, "error 5".
    if (text.empty())
        text = "error " + std::to_string(code);
    text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace SystemError

} // namespace kx4
