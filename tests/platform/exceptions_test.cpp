#include "platform/exceptions.h"

#include <gtest/gtest.h>

TEST(Exceptions, carryClassNameAndMessage)
{
    try {
        throw EComPort("Unable to open com port", 2);
    } catch (const Exception &e) {
        EXPECT_STREQ(e.ClassName(), "EComPort");
        EXPECT_EQ(e.Message(), "Unable to open com port (win error code: 2)");
    }
    const EFCreateError create("Cannot create file x");
    const EStreamError &asStream = create;
    EXPECT_STREQ(asStream.ClassName(), "EFCreateError");
    EXPECT_STREQ(EWriteError("Failed to Save Stream").ClassName(), "EWriteError");
    EXPECT_STREQ(EOutOfResources("RichEdit line insertion error").ClassName(), "EOutOfResources");
    EXPECT_STREQ(EAbort("").ClassName(), "EAbort");
}
