#pragma once

#include <cstdint>
#include <vector>

// What one edition tells the AAX layer about itself. The layer turns it into
// the effect description and the components that the host sees, and creates
// the edition's processor through createPluginFilter.
namespace zdk::aax
{

constexpr std::uint32_t fourCharCode (const char (&code)[5]) noexcept
{
    return (std::uint32_t (std::uint8_t (code[0])) << 24)
         | (std::uint32_t (std::uint8_t (code[1])) << 16)
         | (std::uint32_t (std::uint8_t (code[2])) << 8)
         |  std::uint32_t (std::uint8_t (code[3]));
}

struct ChannelPair
{
    int numInputs;
    int numOutputs;
};

struct EditionDescription
{
    const char* effectDescription;
    const char* effectName;
    const char* packageDescription;
    const char* packageName;
    const char* manufacturerName;
    std::uint32_t manufacturerId;
    std::uint32_t productId;
    const char* effectIdentifier;
    std::uint32_t packageVersion;
    std::uint32_t pluginCategory;
    bool canBypass;

    // A configuration's native plug-in ID is this base plus its index in the
    // list below, so that a configuration keeps its ID when another one is
    // left out.
    std::uint32_t nativePluginIdBase;

    // In order of preference. Only configurations with at most
    // maxChannelsPerSide inputs and outputs are described to the host.
    std::vector<ChannelPair> channelConfigurations;
};

constexpr int maxChannelsPerSide = 8;

// Defined once by each edition.
const EditionDescription& editionDescription();

} // namespace zdk::aax
