/*
 * Builds the options every fault scenario passes to ReceiverProcess, and the helpers scenarios use
 * on its views: counting logged failures, making numbered filler lines and normalising report
 * names.
 */
#include "faultsupport.h"

#include "tests/support/replaysummary.h"

kx4::test::ReceiverOptions FaultOptions(const QStringList &wrapper, const QString &folder)
{
    return {.wrapper = wrapper,
            .folder = folder,
            .homeInFolder = true,
            .output = kx4::test::ReceiverOptions::Output::Discarded};
}

int CountEntries(const QByteArray &view, const QByteArray &className)
{
    static const QList<QByteArray> kClasses = {"EComPort", "EOutOfResources", "EStreamError",
                                               "EFCreateError", "EWriteError", "Exception"};
    int entries = 0;
    for (const QByteArray &line : view.split('\n')) {
        const QByteArray name = line.trimmed();
        // With no class name given, a line counts when, trimmed, it is exactly one of the six
        // names; "stamp\nEComPort\n" gives 1.
        if (className.isEmpty() ? kClasses.contains(name) : name == className)
            ++entries;
    }
    return entries;
}

QByteArray PlainLines(qint64 count, int width, char tag)
{
    QByteArray line(width, tag);
    line.append("\r\n");
    QByteArray lines;
    lines.reserve(line.size() * count);
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(i);
        // Each line's index overwrites its first tag bytes, cut to `width`: width 5, index 12
        // gives "12LLL\r\n".
        line.replace(0, qMin<qsizetype>(number.size(), width), number.left(width));
        lines.append(line);
    }
    return lines;
}

QByteArray Normalised(const QByteArray &view)
{
    return NormaliseReportNames(view);
}
