// libFuzzer target: StrToInt against the reference reading of integer text.

#include "ConversionReference.h"
#include "FuzzSupport.h"

#include "simulation/NumberConversion.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace {

void checkOne(const uint8_t *data, std::size_t size, const fuzz::DecodedText &input)
{
    const std::optional<int32_t> expected = reference::parseInt(input.units);
    const std::string expectedText = expected ? "accepts " + std::to_string(*expected) : std::string("rejects");
    const auto fail = [&](const std::string &actual) {
        fuzz::mismatch("StrToInt", data, size, input, std::string(), expectedText, actual);
    };

    try {
        const int32_t value = StrToInt(input.text);
        if (!expected || *expected != value)
            fail("accepts " + std::to_string(value));
    } catch (const ConversionError &error) {
        if (expected)
            return fail("rejects: " + fuzz::describeUnits(error.message().toStdU16String()));
        const std::u16string message = u"'" + input.units + u"' is not a valid integer value";
        if (error.message().toStdU16String() != message)
            fail("rejects with the message '" + fuzz::describeUnits(error.message().toStdU16String()) + "'");
    } catch (const std::exception &error) {
        fail(std::string("throws another exception: ") + error.what());
    } catch (...) {
        fail("throws something that is no std::exception");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    for (const fuzz::DecodedText &input : fuzz::decodings(data, size))
        checkOne(data, size, input);
    return 0;
}
