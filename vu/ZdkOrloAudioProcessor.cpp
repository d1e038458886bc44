#include "ZdkOrloAudioProcessor.h"
