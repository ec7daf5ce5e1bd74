#pragma once
// The library's process-wide state: the stored filter with the kept paths, the image list and
// the endpoint table. Made on first use, ended when the library is unloaded.

#include "selvrin/CCFUImageMgr.h"
#include "selvrin/CDownloadProcedureMgr.h"
#include "selvrin/CHIDDeviceFilter.h"

struct SelvrinState {
    SelvrinState();
    CHIDDeviceFilter filter;
    CCFUImageMgr images;
    CDownloadProcedureMgr endpoints;
};

SelvrinState& GetSelvrinState();
