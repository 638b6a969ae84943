/*
 * Checks the exception family. Each exception reports the ClassName of the class it was made as,
 * even when reached through a base, and EComPort adds its code to the message. RunGuarded hands
 * family members to a handler and lets any other exception through. StoredException keeps the name
 * and message of a caught exception. With no hook set, HandleException rethrows a copy of the same
 * class, except EAbort, which ends there.
 */
#include "platform/exceptionhook.h"
#include "platform/exceptions.h"
#include "platform/guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using kx4::EAbort;
using kx4::EComPort;
using kx4::EFCreateError;
using kx4::EOutOfResources;
using kx4::EStreamError;
using kx4::EWriteError;
using kx4::Exception;
using kx4::ExceptionHook;
using kx4::HandleException;
using kx4::RunGuarded;
using kx4::SetExceptionHook;
using kx4::StoredException;

TEST(Exceptions, carryClassNameAndMessage)
{
    try {
        // The code 2 is appended to the message as " (win error code: 2)".
        throw EComPort("Unable to open com port", 2);
    } catch (const Exception &e) {
        EXPECT_STREQ(e.ClassName(), "EComPort");
        EXPECT_EQ(e.Message(), "Unable to open com port (win error code: 2)");
    }
    const EFCreateError create("Cannot create file x");
    // The reference has the EStreamError type, but the name it reports is that of the object
    // behind it.
    const EStreamError &asStream = create;
    EXPECT_STREQ(asStream.ClassName(), "EFCreateError");
    EXPECT_STREQ(EWriteError("Failed to Save Stream").ClassName(), "EWriteError");
    EXPECT_STREQ(EOutOfResources("RichEdit line insertion error").ClassName(), "EOutOfResources");
    // An empty message is accepted.
    EXPECT_STREQ(EAbort("").ClassName(), "EAbort");
}

TEST(Guard, aFailureOfTheFamilyEndsAtTheHandler_anythingElsePasses)
{
    std::vector<std::string> caught;
    // Each entry joins the class name and message, so the expected list checks both at once.
    const auto collect = [&](const Exception &e) { caught.push_back(std::string(e.ClassName()) + ": " + e.Message()); };

    bool ran = false;
    RunGuarded([&] { ran = true; }, collect);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(caught.empty());

    RunGuarded([] { throw EFCreateError("Cannot create file x"); }, collect);
    RunGuarded([] { throw EAbort("quiet"); }, collect); // the guard passes it on; the hook drops it
    // Entries come in the order the guarded calls ran.
    EXPECT_EQ(caught, (std::vector<std::string>{"EFCreateError: Cannot create file x", "EAbort: quiet"}));

    // std::runtime_error is outside the family, so it leaves RunGuarded, and the handler's list
    // stays at two entries.
    EXPECT_THROW(RunGuarded([] { throw std::runtime_error("not ours"); }, collect), std::runtime_error);
    EXPECT_EQ(caught.size(), 2u);
}

TEST(StoredException, outlivesTheOriginalWithItsClassNameAndMessage)
{
    std::unique_ptr<Exception> stored;
    try {
        throw EComPort("PurgeComm function failed", 5);
    } catch (const Exception &e) {
        // The copy is made inside the catch and read after the caught exception is gone.
        stored = std::make_unique<StoredException>(e);
    }
    ASSERT_TRUE(stored);
    EXPECT_STREQ(stored->ClassName(), "EComPort");
    EXPECT_EQ(stored->Message(), "PurgeComm function failed (win error code: 5)");
    // what() gives the same text as Message().
    EXPECT_STREQ(stored->what(), "PurgeComm function failed (win error code: 5)");
}

TEST(ExceptionHook, withoutAHookTheFailureTravelsOnAsACopyOfTheSameClass)
{
    // An empty hook clears any hook a test before this one may have set.
    SetExceptionHook({});
    try {
        HandleException(EWriteError("Failed to Save Stream"));
        // Reached only if HandleException returns instead of throwing.
        FAIL() << "not rethrown";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.ClassName(), "EWriteError");
        EXPECT_EQ(e.Message(), "Failed to Save Stream");
    }
    // With no hook, EAbort is neither rethrown nor otherwise raised.
    EXPECT_NO_THROW(HandleException(EAbort("aborted")));
}
