#pragma once

#include <ZdkAaxEdition.h>

#include <utility>

namespace zdk::aax
{
/** An edition of this family as the AAX layer announces it: one name for effect
    and package, the maker's name and manufacturer ID, the family's version, no
    category, bypass allowed, and native plug-in IDs counted from 'jcaa' in the
    order of the edition's channel configurations. For the editions' description
    sources, which link the AAX layer. */
inline EditionDescription familyEdition (const char* name, std::uint32_t productId, const char* effectIdentifier,
                                         std::vector<ChannelPair> channelConfigurations)
{
    return { name, name, name, name,
             "Zendrik",
             0x005A444B, // manufacturer ID
             productId,
             effectIdentifier,
             ZDK_VERSION_HEX,
             0,    // category: none
             true, // the host may bypass it
             fourCharCode ("jcaa"),
             std::move (channelConfigurations) };
}
} // namespace zdk::aax
