// Writer process for the registry's cross-process tests.
//
//   registry_test_writer <key path> <shared value> <own prefix or -> <count>
//
// Writes <count> times: the two long texts in turn to <shared value>, and (unless the
// prefix is "-") value <prefix><i> of its own. Exit code 0 when every write succeeded.

#include "RegistryTestTexts.h"

#include <Registry.h>

int main (int argc, char** argv)
{
    if (argc != 5)
        return 2;

    const juce::String key = juce::String::fromUTF8 (argv[1]);
    const juce::String sharedPath = key + "\\" + juce::String::fromUTF8 (argv[2]);
    const juce::String prefix = juce::String::fromUTF8 (argv[3]);
    const int count = juce::String (argv[4]).getIntValue();
    const juce::String texts[] = { zdk::registry::testing::longText (false),
                                   zdk::registry::testing::longText (true) };
    bool ok = count > 0;

    for (int i = 0; i < count; ++i)
    {
        ok = zdk::registry::setValue (sharedPath, texts[i % 2]) && ok;

        if (prefix != "-")
        {
            const auto path = key + "\\" + prefix + juce::String (i);

            ok = (i % 2 == 0 ? zdk::registry::setValue (path, zdk::registry::testing::distinctText (prefix, i))
                             : zdk::registry::setValue (path, zdk::registry::testing::distinctNumber (i)))
                 && ok;
        }
    }

    return ok ? 0 : 1;
}
