// The services' JSON records: every member read as each stored type.
#include "FuzzSupport.h"
#include "StoredJson.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    StoredJson::parseUuid(QString::fromUtf8(input));
    // An input can be an array or an object but not both, so each gets its own attempt.
    if (const auto array = StoredJson::parseArray(input))
        StoredJson::compact(*array);
    const auto object = StoredJson::parseObject(input);
    if (!object)
        return 0;
    // Each key goes through every reader whatever its type, so mismatches are exercised as well as
    // matches. The results are dropped: the target looks for crashes, not wrong values.
    for (const QString &key : object->keys()) {
        StoredJson::string(*object, key);
        StoredJson::number(*object, key);
        StoredJson::integer(*object, key);
        StoredJson::boolean(*object, key);
        StoredJson::uuid(*object, key);
        if (const auto date = StoredJson::date(*object, key))
            StoredJson::toReferenceSeconds(*date);
    }
    StoredJson::compact(*object);
    return 0;
}
