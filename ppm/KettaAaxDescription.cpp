#include <AaxFamilyEdition.h>

// How the stereo PPM edition announces itself to an AAX host.
const zdk::aax::EditionDescription& zdk::aax::editionDescription()
{
    static const auto description = familyEdition ("ZDK KETTA", fourCharCode ("ZkKt"), "com.zendrik.zdkketta",
                                                   { { 2, 2 }, { 1, 1 }, { 1, 2 } });
    return description;
}
