#include "writeall.h"

#include "exceptions.h"

#include <QIODevice>

namespace kx4 {

void WriteAll(QIODevice &out, std::string_view bytes)
{
    const char *next = bytes.data();
    for (auto left = qint64(bytes.size()); left > 0;) {
        const qint64 written = out.write(next, left);
        // A device that takes nothing now would take nothing the next time either.
        if (written <= 0)
            throw EWriteError("Failed to Save Stream");
        next += written;
        left -= written;
    }
}

} // namespace kx4
