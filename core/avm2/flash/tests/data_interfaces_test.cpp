// flash.utils' IDataInput, IDataOutput and IExternalizable in a compiled
// movie: a class of the movie implementing IExternalizable loads and runs
// through the interface type, ByteArray and Socket are both data interfaces,
// and every reader and writer member reached through an interface-typed
// value acts on the ByteArray (the expected bytes are worked from the
// members' little-endian forms).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_run.hpp"

namespace data_interfaces_test {

namespace {

TEST(As3DataInterfaces, ImplementedAndCalledThroughTheInterfaceTypes) {
    const auto run = flash_test::run_harness(flash_test::program("DataInterfaces"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        // ByteArray and Socket are both; the movie's class is only IExternalizable.
        "is: true true true true true false false",
        // true, -2, 0x0102, -3, 0x80000000, 1.5f, -0.5, UTF "hé" with its
        // length, "ab", "A", two bytes from offset 1, and AMF3 integer 5.
        "write: 01FE0201FDFFFFFF000000800000C03F000000000000E0BF030068C3A961624108090405 36",
        "read: 36 littleEndian true -2 258 -3 2147483648 1.5 -0.5 hé ab A 0809 5 0",
        "encoding: 0 0",
        "socket: littleEndian 0 littleEndian",
        "externalizable: 0003616E6E00000007 ann 7 1",
        // Not yet written in the externalizable form: the object's public
        // members as an anonymous sealed AMF3 object, writeExternal not called.
        "writeObject externalizable: 0A3301096E616D650B73636F72650D7772697465730607616E6E04070401 0 ann 7",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace data_interfaces_test
