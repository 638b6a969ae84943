/*
 * Passes Qt's log messages on to the handler installed before it, with the category of non-debug
 * platform, port and window messages changed to "default", which Qt's default output leaves out.
 */
#include "platform/plainlog.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>

namespace kx4 {

namespace {

QtMessageHandler previousHandler = nullptr;

bool writtenPlain(QtMsgType type, const char *category)
{
    static constexpr std::array kPlain{"kx4.platform", "kx4.serial", "kx4.window"};
    return type != QtDebugMsg && category != nullptr
        && std::ranges::any_of(kPlain, [category](const char *plain) { return std::strcmp(category, plain) == 0; });
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!writtenPlain(type, context.category)) {
        previousHandler(type, context, message);
        return;
    }
    // Only the category differs from the original context.
    const QMessageLogContext plain(context.file, context.line, context.function, "default");
    previousHandler(type, plain, message);
}

} // namespace

void WriteNoticesPlain()
{
    if (qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN"))
        return; // a pattern of the operator's own sees every line's true category
    previousHandler = qInstallMessageHandler(handleMessage);
}

} // namespace kx4
