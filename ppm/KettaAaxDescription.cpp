#include <ZdkAaxEdition.h>

// How the stereo PPM edition announces itself to an AAX host.
const zdk::aax::EditionDescription& zdk::aax::editionDescription()
{
    static const EditionDescription description {
        "ZDK KETTA",                // effect description
        "ZDK KETTA",                // effect name
        "ZDK KETTA",                // package description
        "ZDK KETTA",                // package name
        "Zendrik",
        0x005A444B,                 // manufacturer ID
        fourCharCode ("ZkKt"),      // product ID
        "com.zendrik.zdkketta",
        ZDK_VERSION_HEX,            // package version
        0,                          // category: none
        true,                       // the host may bypass it
        fourCharCode ("jcaa"),      // native plug-in ID of the first configuration
        { { 2, 2 }, { 1, 1 }, { 1, 2 } }
    };

    return description;
}
