// libFuzzer target: StrToInt against the reference reading of integer text.

#include "ConversionReference.h"
#include "FuzzSupport.h"

#include "numbertext/NumberConversion.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace {

void checkOne(const uint8_t *data, std::size_t size, const fuzz::DecodedText &input)
{
    // A "$" text is read as 32 bits, so "$FFFFFFFF" is expected to give 4294967295 - 4294967296 =
    // -1.
    const std::optional<int32_t> expected = reference::parseInt(input.units);
    const std::string expectedText = expected ? "accepts " + std::to_string(*expected) : std::string("rejects");
    const auto fail = [&](const std::string &actual) {
        fuzz::mismatch("StrToInt", data, size, input, std::string(), expectedText, actual);
    };

    fuzz::checkConversion([&] { return StrToInt(input.text); },
                          [&](int32_t value) {
                              // A value that comes back for a text the reference rejects is a
                              // disagreement too, so `expected` is tested before it is
                              // dereferenced.
                              if (!expected || *expected != value)
                                  fail("accepts " + std::to_string(value));
                          },
                          expected.has_value(), u"'" + input.units + u"' is not a valid integer value", fail);
}

} // namespace

// Here the whole input is text. An empty input still yields three empty texts, each of which must
// be rejected. The return is reached only when all three readings agree, since a mismatch aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    for (const fuzz::DecodedText &input : fuzz::decodings(data, size))
        checkOne(data, size, input);
    return 0;
}
