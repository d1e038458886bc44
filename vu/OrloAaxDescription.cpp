#include <ZdkAaxEdition.h>

// How the stereo VU edition announces itself to an AAX host.
const zdk::aax::EditionDescription& zdk::aax::editionDescription()
{
    static const EditionDescription description {
        "ZDK ORLO",                 // effect description
        "ZDK ORLO",                 // effect name
        "ZDK ORLO",                 // package description
        "ZDK ORLO",                 // package name
        "Zendrik",
        0x005A444B,                 // manufacturer ID
        fourCharCode ("ZkOr"),      // product ID
        "com.zendrik.zdkorlo",
        ZDK_VERSION_HEX,            // package version
        0,                          // category: none
        true,                       // the host may bypass it
        fourCharCode ("jcaa"),      // native plug-in ID of the first configuration
        { { 2, 2 }, { 1, 2 }, { 1, 1 } }
    };

    return description;
}
