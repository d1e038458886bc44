#include <AaxFamilyEdition.h>

// How the stereo VU edition announces itself to an AAX host.
const zdk::aax::EditionDescription& zdk::aax::editionDescription()
{
    static const auto description = familyEdition ("ZDK ORLO", fourCharCode ("ZkOr"), "com.zendrik.zdkorlo",
                                                   { { 2, 2 }, { 1, 2 }, { 1, 1 } });
    return description;
}
