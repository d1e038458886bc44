#include <AaxFamilyEdition.h>

// How the single-meter PPM edition announces itself to an AAX host.
const zdk::aax::EditionDescription& zdk::aax::editionDescription()
{
    static const auto description = familyEdition ("ZDK KETTAM", fourCharCode ("ZkKM"), "com.zendrik.zdkkettam",
                                                   { { 2, 2 }, { 1, 1 }, { 1, 2 } });
    return description;
}
