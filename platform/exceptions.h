#pragma once
// The program's exception family. Every failure the program reports is one of these: a class
// name (shown in the exception log) and a message. Nothing outside the family is caught.

#include <exception>
#include <string>

namespace kx4 {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const std::string &Message() const noexcept { return m_message; }
    virtual const char *ClassName() const noexcept { return "Exception"; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

#define KX4_DECLARE_EXCEPTION(Name, Base)                                      \
    class Name : public Base {                                                 \
    public:                                                                    \
        using Base::Base;                                                      \
        const char *ClassName() const noexcept override { return #Name; }      \
    };

// The silent abort: never logged, never shown.
KX4_DECLARE_EXCEPTION(EAbort, Exception)
KX4_DECLARE_EXCEPTION(EOutOfResources, Exception)
KX4_DECLARE_EXCEPTION(EStreamError, Exception)
KX4_DECLARE_EXCEPTION(EFCreateError, EStreamError)
KX4_DECLARE_EXCEPTION(EWriteError, EStreamError)
KX4_DECLARE_EXCEPTION(EFOpenError, EStreamError)
KX4_DECLARE_EXCEPTION(EReadError, EStreamError)

// Serial port failures. The message of a failed system call carries the system's error number,
// in the wording operators of the original program know.
class EComPort final : public Exception {
public:
    using Exception::Exception;
    EComPort(const std::string &message, int errorCode)
        : Exception(message + " (win error code: " + std::to_string(errorCode) + ")"), m_errorCode(errorCode) {}
    const char *ClassName() const noexcept override { return "EComPort"; }
    int ErrorCode() const noexcept { return m_errorCode; } // 0: none was given

private:
    int m_errorCode = 0;
};

// A copy of a failure that has to outlive the handler that raised it, or travel on past its
// catch: it keeps the original's class name and message.
class StoredException final : public Exception {
public:
    explicit StoredException(const Exception &original)
        : Exception(original.Message()), m_className(original.ClassName()) {}
    const char *ClassName() const noexcept override { return m_className.c_str(); }

private:
    std::string m_className;
};

} // namespace kx4
