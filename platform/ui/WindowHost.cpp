/*
 * Keeps the window host in use, unowned; the headless one serves until another is set and again
 * after null.
 */
#include "platform/ui/IWindowHost.h"

namespace platform::ui {

namespace {

HeadlessWindowHost g_headless;
IWindowHost* g_host = &g_headless;

}  // namespace

IWindowHost& GetWindowHost() {
    return *g_host;
}

void SetWindowHost(IWindowHost* host) {
    g_host = host ? host : &g_headless;
}

}  // namespace platform::ui
