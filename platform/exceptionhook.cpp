#include "exceptionhook.h"

#include "exceptions.h"


namespace {

ExceptionHook &installedHook()
{
    static ExceptionHook hook;
    return hook;
}

// Keeps the class name of a failure that has to travel on as a copy.
class ForwardedException final : public Exception {
public:
    ForwardedException(const Exception &original)
        : Exception(original.Message()), m_className(original.ClassName()) {}
    const char *ClassName() const noexcept override { return m_className.c_str(); }

private:
    std::string m_className;
};

} // namespace

void SetExceptionHook(ExceptionHook hook)
{
    installedHook() = std::move(hook);
}

bool HasExceptionHook()
{
    return static_cast<bool>(installedHook());
}

void HandleException(const Exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    if (!installedHook())
        throw ForwardedException(e);
    installedHook()(e);
}
