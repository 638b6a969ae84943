#pragma once
// A fixed list of serial ports instead of the system's, or the failure of reading it.

#include "platform/exceptions.h"
#include "serial/portlist.h"

#include <QStringList>

struct FakePortList final : kx4::PortList {
    explicit FakePortList(QStringList listed = {}, bool fails = false)
        : ports(std::move(listed)), fail(fails)
    {
    }
    QStringList Ports() const override
    {
        if (fail)
            throw kx4::EComPort("Registry error", 5);
        return ports;
    }
    QStringList ports;
    bool fail;
};
