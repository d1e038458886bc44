/*
    The binary interface between an AAX-style host and the plug-in libraries of
    this family.

    The real AAX SDK is not part of this project. This header is the project's
    own, small C interface that carries what an AAX host asks of a plug-in: an
    effect description with one component per channel configuration, a class
    factory, and per instance the audio, parameter, state and editor calls.

    Everything here is plain C with fixed-width types, so that a host written in
    any language and built with any compiler can use it, and so that no C++ type
    of one library ever crosses into another. Texts are UTF-8 and
    zero-terminated. Every function checks its pointers and indices and
    answers with an error code; no exception ever reaches the host.

    Threads: the entry points, the factory and every instance function other
    than process are called on the thread that called ACFStartup (the plug-in's
    message thread). process is called on the host's audio thread;
    getParameter, setParameter, getChunk and setChunk may come from any thread,
    as hosts send automation and ask for the state from threads of their own.
*/

#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Version of this interface, checked by hosts through ACFGetSDKVersion:
   major in the upper 16 bits, minor in the lower 16. A host accepts a plug-in
   with the same major version and a minor version at least its own. */
#define ZDK_AAX_INTERFACE_VERSION 0x00010000u

#if defined(_WIN32)
 #define ZDK_AAX_EXPORT __declspec(dllexport)
 #define ZDK_AAX_CALL __cdecl
#else
 #define ZDK_AAX_EXPORT __attribute__ ((visibility ("default")))
 #define ZDK_AAX_CALL
#endif

/* Result of every call that can fail. */
typedef int32_t ZdkAaxResult;

enum
{
    ZDK_AAX_OK = 0,
    ZDK_AAX_ERROR_INVALID_ARGUMENT = -1, /* null pointer, index out of range, bad size */
    ZDK_AAX_ERROR_NOT_STARTED = -2,      /* ACFStartup has not been called */
    ZDK_AAX_ERROR_NOT_PREPARED = -3,     /* process before a successful prepare */
    ZDK_AAX_ERROR_BUFFER_TOO_SMALL = -4, /* the needed size has been written back */
    ZDK_AAX_ERROR_NO_EDITOR = -5,        /* the plug-in has no editor */
    ZDK_AAX_ERROR_BUSY = -6,             /* instances still exist */
    ZDK_AAX_ERROR_UNSUPPORTED = -7,      /* the plug-in refused the channel configuration */
    ZDK_AAX_ERROR_FAILED = -8            /* anything else went wrong inside the plug-in */
};

/* Channel layout of one side of a component. */
typedef enum ZdkAaxStemFormat
{
    ZDK_AAX_STEM_NONE = 0,   /* no channels */
    ZDK_AAX_STEM_MONO = 1,
    ZDK_AAX_STEM_STEREO = 2,
    ZDK_AAX_STEM_DISCRETE = 3 /* 3 to 8 unnamed channels; the count says how many */
} ZdkAaxStemFormat;

/* Plug-in categories; 0 is "none", further values are bit flags that a host
   may use for sorting. */
enum
{
    ZDK_AAX_CATEGORY_NONE = 0u
};

/* One channel configuration, which the host sees as one component. */
typedef struct ZdkAaxChannelConfiguration
{
    uint32_t numInputs;
    uint32_t numOutputs;
    uint32_t nativePluginId;     /* unique per configuration, stable across versions */
    uint32_t inputStemFormat;    /* ZdkAaxStemFormat */
    uint32_t outputStemFormat;   /* ZdkAaxStemFormat */
} ZdkAaxChannelConfiguration;

/* What the plug-in library holds. The description and its texts live as long
   as the library stays loaded. */
typedef struct ZdkAaxEffectDescription
{
    uint32_t structSize;               /* sizeof (ZdkAaxEffectDescription) */
    const char* effectDescription;     /* effect name as the description */
    const char* effectName;            /* effect name */
    const char* packageDescription;    /* package name as the description */
    const char* packageName;           /* package name */
    const char* manufacturerName;
    uint32_t manufacturerId;
    uint32_t productId;                /* four-character code */
    const char* effectIdentifier;      /* reverse-domain text, unique per effect */
    uint32_t packageVersion;           /* 0xMMMMmmpp: major, minor, patch */
    uint32_t pluginCategory;
    uint32_t canBypass;                /* 1 when the host may bypass the effect */
    uint32_t numConfigurations;
    const ZdkAaxChannelConfiguration* configurations; /* in order of preference */
} ZdkAaxEffectDescription;

/* One component, as ACFRegisterComponent hands it out. */
typedef struct ZdkAaxComponentDescription
{
    uint32_t structSize;               /* sizeof (ZdkAaxComponentDescription) */
    uint32_t componentIndex;           /* the index asked for */
    const char* effectIdentifier;      /* the effect the component belongs to */
    ZdkAaxChannelConfiguration configuration;
} ZdkAaxComponentDescription;

/* Called when the plug-in itself changes a parameter (its editor, a restored
   state), so that the host can record automation and update its controls.
   It is not called back for a change that the host made through setParameter.
   It may be called on any thread, also while processing. */
typedef void (ZDK_AAX_CALL *ZdkAaxParameterChangedCallback) (void* hostContext,
                                                             int32_t parameterIndex,
                                                             float newValue);

/* What createEditor hands back. */
typedef struct ZdkAaxEditorInfo
{
    uint32_t structSize;   /* sizeof (ZdkAaxEditorInfo) */
    void* editorHandle;    /* opaque, identifies the editor to the plug-in */
    void* nativeWindow;    /* the editor's own window when it was given a parent, else null */
    int32_t width;         /* size of the editor in pixels */
    int32_t height;
} ZdkAaxEditorInfo;

typedef struct ZdkAaxInstance ZdkAaxInstance;

/* The calls of one instance. Each one takes the instance it belongs to. */
typedef struct ZdkAaxInstanceFunctions
{
    uint32_t structSize; /* sizeof (ZdkAaxInstanceFunctions) */

    /* Closes the editor, releases the audio resources and deletes the
       instance; the pointer is dangling afterwards. */
    ZdkAaxResult (ZDK_AAX_CALL *destroy) (ZdkAaxInstance* instance);

    /* Chooses the channel configuration (index into the effect description's
       configurations) and prepares for the rate and the largest block. Called
       again for every change of any of the three. */
    ZdkAaxResult (ZDK_AAX_CALL *prepare) (ZdkAaxInstance* instance, double sampleRate,
                                          int32_t maxBlockSize, uint32_t configurationIndex);

    /* Runs one block: inputs holds the prepared configuration's input count of
       channel pointers, outputs its output count. An output may be the same
       memory as the input of the same index (in place). Blocks longer than the
       prepared size are run in parts. Allocates nothing and takes no lock but
       the plug-in's own audio lock. */
    ZdkAaxResult (ZDK_AAX_CALL *process) (ZdkAaxInstance* instance, const float* const* inputs,
                                          float* const* outputs, int32_t numSamples);

    int32_t (ZDK_AAX_CALL *getParameterCount) (ZdkAaxInstance* instance);

    /* Texts are truncated to bufferSize - 1 bytes at a character boundary. */
    ZdkAaxResult (ZDK_AAX_CALL *getParameterName) (ZdkAaxInstance* instance, int32_t index,
                                                   char* buffer, uint32_t bufferSize);
    ZdkAaxResult (ZDK_AAX_CALL *getParameterText) (ZdkAaxInstance* instance, int32_t index,
                                                   char* buffer, uint32_t bufferSize);

    /* Normalised values, 0..1. */
    ZdkAaxResult (ZDK_AAX_CALL *getParameter) (ZdkAaxInstance* instance, int32_t index,
                                               float* value);

    /* A change from the host (automation, a control surface): the plug-in and
       its editor follow it; the host's callback is not called for it. */
    ZdkAaxResult (ZDK_AAX_CALL *setParameter) (ZdkAaxInstance* instance, int32_t index,
                                               float value);

    /* Registers (or, with a null callback, removes) the host's observer of the
       plug-in's own parameter changes. */
    ZdkAaxResult (ZDK_AAX_CALL *setParameterChangedCallback) (ZdkAaxInstance* instance,
                                                              ZdkAaxParameterChangedCallback callback,
                                                              void* hostContext);

    /* The plug-in state. With a null buffer, writes the size needed into
       *size. Otherwise *size is the buffer's capacity on entry and the
       state's size on return; a buffer that is too small gets nothing and the
       call answers ZDK_AAX_ERROR_BUFFER_TOO_SMALL with the needed size. */
    ZdkAaxResult (ZDK_AAX_CALL *getChunk) (ZdkAaxInstance* instance, void* buffer, uint32_t* size);

    /* Restores a state that getChunk gave. Data the plug-in cannot read is
       ignored by it; the call still succeeds. Afterwards the host's callback
       hears the restored value of every parameter. */
    ZdkAaxResult (ZDK_AAX_CALL *setChunk) (ZdkAaxInstance* instance, const void* data, uint32_t size);

    /* Opens the instance's editor (one per instance; a second call hands back
       the open one). With a parent window the editor becomes its child;
       without one the editor exists but is not on screen, which is enough to
       measure it. */
    ZdkAaxResult (ZDK_AAX_CALL *createEditor) (ZdkAaxInstance* instance, void* parentWindow,
                                               ZdkAaxEditorInfo* info);

    /* Closes the editor, if one is open. */
    ZdkAaxResult (ZDK_AAX_CALL *destroyEditor) (ZdkAaxInstance* instance);
} ZdkAaxInstanceFunctions;

/* An instance starts with its function table, like a C++ object with its
   virtual table; the rest belongs to the plug-in. */
struct ZdkAaxInstance
{
    const ZdkAaxInstanceFunctions* functions;
};

typedef struct ZdkAaxClassFactory ZdkAaxClassFactory;

struct ZdkAaxClassFactory
{
    uint32_t structSize; /* sizeof (ZdkAaxClassFactory) */

    /* Creates one instance of the effect. Needs ACFStartup. */
    ZdkAaxResult (ZDK_AAX_CALL *createInstance) (const ZdkAaxClassFactory* factory,
                                                 ZdkAaxInstance** instance);

    /* For hosts whose platform has no event loop of its own that the plug-in
       can join (Linux): runs up to maxMessages of the plug-in's pending
       messages and timer callbacks on the message thread and answers how many
       ran. Elsewhere it does nothing and answers 0. */
    uint32_t (ZDK_AAX_CALL *dispatchMessages) (const ZdkAaxClassFactory* factory,
                                               uint32_t maxMessages);
};

/* The entry points of a plug-in library, exported with C linkage. */

/* Returns the effect description. Needs no startup. */
ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFRegisterPlugin (const ZdkAaxEffectDescription** description);

/* Fills in the component of one channel configuration, 0 to
   numConfigurations - 1. */
ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFRegisterComponent (uint32_t componentIndex,
                                                              ZdkAaxComponentDescription* component);

/* Returns the class factory for the effect, named by its product ID or by the
   native plug-in ID of one of its components. */
ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFGetClassFactory (uint32_t id, const ZdkAaxClassFactory** factory);

/* 1 when no instance exists any more and the library may be unloaded, else 0. */
ZDK_AAX_EXPORT int32_t ZDK_AAX_CALL ACFCanUnloadNow (void);

/* Brings the plug-in's framework up, with the calling thread as its message
   thread. Calls nest: each needs its own ACFShutdown. */
ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFStartup (void);

/* Undoes one ACFStartup; the last one brings the framework down. Refused with
   ZDK_AAX_ERROR_BUSY while instances exist. */
ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFShutdown (void);

/* Writes ZDK_AAX_INTERFACE_VERSION. */
ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFGetSDKVersion (uint32_t* version);

/* Types of the entry points, for hosts that look them up by name. */
typedef ZdkAaxResult (ZDK_AAX_CALL *ZdkAaxRegisterPluginFunction) (const ZdkAaxEffectDescription**);
typedef ZdkAaxResult (ZDK_AAX_CALL *ZdkAaxRegisterComponentFunction) (uint32_t, ZdkAaxComponentDescription*);
typedef ZdkAaxResult (ZDK_AAX_CALL *ZdkAaxGetClassFactoryFunction) (uint32_t, const ZdkAaxClassFactory**);
typedef int32_t (ZDK_AAX_CALL *ZdkAaxCanUnloadNowFunction) (void);
typedef ZdkAaxResult (ZDK_AAX_CALL *ZdkAaxStartupFunction) (void);
typedef ZdkAaxResult (ZDK_AAX_CALL *ZdkAaxShutdownFunction) (void);
typedef ZdkAaxResult (ZDK_AAX_CALL *ZdkAaxGetSDKVersionFunction) (uint32_t*);

#ifdef __cplusplus
}
#endif
