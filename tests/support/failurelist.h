#pragma once
// An exception sink that keeps what it is given as "ClassName: message", in order.

#include "platform/exceptions.h"
#include "platform/exceptionsink.h"

#include <string>
#include <vector>

class FailureList final : public kx4::ExceptionSink {
public:
    void Log(const kx4::Exception &failure) override
    {
        entries.push_back(std::string(failure.ClassName()) + ": " + failure.Message());
    }
    void Note(std::string_view source, std::string_view message) override
    {
        entries.push_back(std::string(source) + ": " + std::string(message));
    }
    std::vector<std::string> entries;
};
