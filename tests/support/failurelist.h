#pragma once
// An exception sink that keeps what it is given as "ClassName: message", in order.

#include "platform/exceptions.h"
#include "platform/exceptionsink.h"

#include <string>
#include <vector>

class FailureList final : public ExceptionSink {
public:
    void Log(const Exception &failure) override
    {
        entries.push_back(std::string(failure.ClassName()) + ": " + failure.Message());
    }
    std::vector<std::string> entries;
};
