// The library's exported entry points, each handed to the process's ConfLibStandIn.
#include "stand_ins/osconflib/OsConfLib.h"

#include <string>

#include "stand_ins/osconflib/ConfLibStandIn.h"

using osconflib::ConfLibStandIn;

extern "C" {

int ConfLibInit(void) { return ConfLibStandIn::Instance().Init(); }
int ConfLibUnInit(void) { return ConfLibStandIn::Instance().Unused("ConfLibUnInit"); }
int CreateDeviceList(void) { return ConfLibStandIn::Instance().CreateDeviceList(); }
int GetDeviceCount(int flow, int32_t* count) { return ConfLibStandIn::Instance().GetDeviceCount(flow, count); }
int GetDeviceById(int flow, int index, ConfLibDeviceId* id) {
    return ConfLibStandIn::Instance().GetDeviceById(flow, index, id);
}
// The id travels by value, so the instance works on its own copy of the four words, while value
// and param are passed on as the caller's own pointers.
int PropertyControl(ConfLibDeviceId id, const char16_t* name, void** value, void** param, int set) {
    return ConfLibStandIn::Instance().PropertyControl(id, name, value, param, set);
}
// Both arguments are unnamed and dropped here, so the instance receives only the entry point's
// name and has no callback to invoke.
int RegisterCallbackFunction(void*, void*) {
    return ConfLibStandIn::Instance().Unused("RegisterCallbackFunction");
}
int ShowAsioPanel(void) { return ConfLibStandIn::Instance().Unused("ShowAsioPanel"); }
int PlayTestSound(int) { return ConfLibStandIn::Instance().Unused("PlayTestSound"); }
int StopTestSound(void) { return ConfLibStandIn::Instance().Unused("StopTestSound"); }
int CloseTestSound(void) { return ConfLibStandIn::Instance().Unused("CloseTestSound"); }

const char* OsConfStandInCallRecord(void) {
    // The string outlives the return, which keeps the pointer valid for a C caller. Being
    // thread_local, it is separate for each thread: a second call replaces the text only for the
    // thread that makes it.
    static thread_local std::string text;
    text = ConfLibStandIn::Instance().CallRecord();
    return text.c_str();
}

void OsConfStandInReset(const char* scenarioJson) { ConfLibStandIn::Instance().Reset(scenarioJson); }
}
