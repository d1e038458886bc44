// What an open plug-in window costs: the CPU time of the host process and of the
// X server while the editor is open, minus the same while it is closed, with the
// same audio running. Not a test: a tool run by hand (scripts/window-cost.sh runs
// it three times per window and signal under its own Xvfb and keeps the least).
//
// The host is a plain AAX-style host of the project's own interface: it loads the
// deliverable, plays a 1 kHz tone at -12 dBFS (or silence) at the pace of a real
// 48 kHz stream from an audio thread, runs the plug-in's message loop every 10 ms
// and gives the editor a parent window of its own on the X display. The window is
// measured closed, open, and closed again; its cost is the open figure minus the
// mean of the two closed ones, so a load that drifts on a shared machine cancels.
// The audio thread's own time, the same open or closed, is left out of every
// figure: on a virtual machine its wake-ups vary with the load and only add noise.
//
//   window_cost <module.so> <tone|silence> <x server pid> [seconds]
//
// Prints one line: "open <percent> closed <percent> <percent> cost <percent>",
// each the share of one core taken by host and X server together.

#include <ZdkAax.h>

#include <dlfcn.h>
#include <dirent.h>
#include <time.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** CPU time of every thread of another process, from the scheduler's own
    nanosecond counts (finer than the tick counts of /proc/<pid>/stat). */
double otherProcessCpuSeconds (long pid)
{
    const auto taskFolder = "/proc/" + std::to_string (pid) + "/task";
    double total = 0.0;

    if (auto* dir = opendir (taskFolder.c_str()))
    {
        while (auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;

            std::ifstream in (taskFolder + "/" + entry->d_name + "/schedstat");
            unsigned long long runNs = 0;

            if (in >> runNs)
                total += 1.0e-9 * (double) runNs;
        }

        closedir (dir);
    }

    return total;
}

double wallSeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

/** Plays the signal in blocks at the pace of the stream. */
class AudioThread
{
public:
    AudioThread (ZdkAaxInstance* i, bool tone) : instance (i)
    {
        const auto peak = std::pow (10.0, -12.0 / 20.0);

        for (int n = 0; n < 48; ++n)
            cycle[n] = tone ? (float) (peak * std::sin (2.0 * M_PI * n / 48.0)) : 0.0f;

        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    /** CPU time the audio thread has used so far. */
    double cpuSeconds() const noexcept { return cpu.load(); }

private:
    void run()
    {
        std::vector<float> left (blockSize), right (blockSize), outL (blockSize), outR (blockSize);
        const float* inputs[] = { left.data(), right.data() };
        float* outputs[] = { outL.data(), outR.data() };
        const auto start = wallSeconds();
        long long position = 0;

        while (! stop)
        {
            const auto due = (long long) ((wallSeconds() - start) * sampleRate);

            while (position + blockSize <= due)
            {
                for (int n = 0; n < blockSize; ++n)
                    left[(size_t) n] = right[(size_t) n] = cycle[(position + n) % 48];

                instance->functions->process (instance, inputs, outputs, blockSize);
                position += blockSize;
            }

            timespec t {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
            cpu = (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;

            // Wake when the next block is due, not more often: the host's own
            // wake-ups are part of both figures and only add noise.
            const auto next = start + (double) (position + blockSize) / sampleRate;
            std::this_thread::sleep_for (std::chrono::duration<double> (std::max (0.0005, next - wallSeconds())));
        }
    }

    ZdkAaxInstance* instance;
    float cycle[48] {};
    std::atomic<double> cpu { 0.0 };
    std::atomic<bool> stop { false };
    std::thread thread;
};

struct Host
{
    const ZdkAaxClassFactory* factory = nullptr;
    ::Display* display = nullptr;
    /** The audio runs the same whether the window is open or not; its thread's
        time is left out of both figures, where it would only add noise. */
    const AudioThread* audio = nullptr;

    /** Runs the plug-in's messages and drains the host's own X events. */
    void runFor (double seconds)
    {
        const auto end = wallSeconds() + seconds;

        while (wallSeconds() < end)
        {
            factory->dispatchMessages (factory, 1000);

            while (XPending (display) > 0)
            {
                XEvent e;
                XNextEvent (display, &e);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    /** Share of one core that host (but its audio thread) and X server take over
        the next interval. */
    double measure (double seconds, long xServerPid)
    {
        const auto wall0 = wallSeconds();
        const auto host0 = processCpuSeconds() - audio->cpuSeconds();
        const auto x0 = otherProcessCpuSeconds (xServerPid);
        runFor (seconds);
        const auto host1 = processCpuSeconds() - audio->cpuSeconds();
        const auto x1 = otherProcessCpuSeconds (xServerPid);
        const auto wall = wallSeconds() - wall0;

        if (std::getenv ("ZDK_WINDOW_COST_DETAIL") != nullptr)
            std::fprintf (stderr, "host %.3f %% x %.3f %%\n", 100.0 * (host1 - host0) / wall, 100.0 * (x1 - x0) / wall);

        return 100.0 * ((host1 - host0) + (x1 - x0)) / wall;
    }
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <module.so> <tone|silence> <x server pid> [seconds]\n", argv[0]);
        return 2;
    }

    const std::string signal = argv[2];
    const long xServerPid = std::atol (argv[3]);
    const double seconds = argc > 4 ? std::atof (argv[4]) : 10.0;

    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }

    auto registerPlugin = (ZdkAaxRegisterPluginFunction) dlsym (module, "ACFRegisterPlugin");
    auto getClassFactory = (ZdkAaxGetClassFactoryFunction) dlsym (module, "ACFGetClassFactory");
    auto startup = (ZdkAaxStartupFunction) dlsym (module, "ACFStartup");
    auto shutdown = (ZdkAaxShutdownFunction) dlsym (module, "ACFShutdown");

    Host host;
    host.display = XOpenDisplay (nullptr);

    if (host.display == nullptr || registerPlugin == nullptr || getClassFactory == nullptr || startup == nullptr)
    {
        std::fprintf (stderr, "no X display, or not a plug-in of this family\n");
        return 1;
    }

    const ZdkAaxEffectDescription* description = nullptr;
    ZdkAaxInstance* instance = nullptr;

    if (startup() != ZDK_AAX_OK || registerPlugin (&description) != ZDK_AAX_OK
        || getClassFactory (description->productId, &host.factory) != ZDK_AAX_OK
        || host.factory->createInstance (host.factory, &instance) != ZDK_AAX_OK
        || instance->functions->prepare (instance, sampleRate, blockSize, 0) != ZDK_AAX_OK)
    {
        std::fprintf (stderr, "the plug-in did not start\n");
        return 1;
    }

    // A bare X server has none of the window manager's atoms yet; the framework
    // only looks them up, and would set properties naming no atom.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_PID", "_NET_WM_ICON", "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_ALLOWED_ACTIONS",
                              "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "XdndAware" })
        XInternAtom (host.display, name, False);

    const auto screen = DefaultScreen (host.display);
    const auto parent = XCreateSimpleWindow (host.display, RootWindow (host.display, screen), 40, 40, 540, 167, 0,
                                             BlackPixel (host.display, screen), BlackPixel (host.display, screen));
    XMapWindow (host.display, parent);
    XSync (host.display, False);

    double closed = 0.0, open = 0.0, closedAgain = 0.0;

    {
        AudioThread audio (instance, signal == "tone");
        host.audio = &audio;

        host.runFor (2.0);
        closed = host.measure (seconds, xServerPid);

        ZdkAaxEditorInfo info {};
        info.structSize = sizeof (info);

        if (instance->functions->createEditor (instance, (void*) (uintptr_t) parent, &info) != ZDK_AAX_OK)
        {
            std::fprintf (stderr, "the editor did not open\n");
            return 1;
        }

        host.runFor (2.0);
        open = host.measure (seconds, xServerPid);

        instance->functions->destroyEditor (instance);
        host.runFor (2.0);
        closedAgain = host.measure (seconds, xServerPid);
    }

    instance->functions->destroy (instance);
    XDestroyWindow (host.display, parent);
    XCloseDisplay (host.display);

    if (shutdown != nullptr)
        shutdown();

    const auto closedMean = 0.5 * (closed + closedAgain);
    std::printf ("open %.3f closed %.3f %.3f cost %.3f\n", open, closed, closedAgain, open - closedMean);
    return 0;
}
