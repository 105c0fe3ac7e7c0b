// The weather service's answer.
#include "FuzzSupport.h"
#include "WeatherReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = Fuzz::bytes(data, size);
    WeatherReading::parse(body);
    // The cut at 64 bytes may split a UTF-8 character; fromUtf8 then puts in a replacement
    // character.
    WeatherReading::parseCode(QString::fromUtf8(body.left(64)));
    return 0;
}
