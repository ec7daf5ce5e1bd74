#pragma once
// The shape of our mice, shared by the tests of every backend: a boot mouse on
// interface 0, and on interface 1 the consumer collection (report 3) beside the vendor
// collection (report 4); output reports come back as input reports of the same id.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devsim/ReportDescriptors.h"
#include "devsim/models/GenericTestDevice.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"

inline devsim::GenericTestDeviceConfig TwoCollectionMouse() {
    devsim::GenericTestDeviceConfig config;
    config.identity = {0x320F, 0x2289, 0x0102};
    config.interfaces = {
        {0, devsim::BootMouseDescriptor()},
        {1, devsim::Concat(
                {devsim::ConsumerControlDescriptor(3), devsim::VendorCollectionDescriptor(4)})},
    };
    config.echoOutput = true;
    return config;
}

// The plugged TwoCollectionMouse lists its interface 1 as two paths numbered as the
// collections are, and a read on either collection gets only that collection's reports.
// `replyTimeoutMs` bounds a read that must succeed, `quietTimeoutMs` one that must time out.
inline void ExpectCollectionsListAndReadApart(devsim::GenericTestDevice& device, int replyTimeoutMs,
                                              int quietTimeoutMs) {
    using namespace platform::hid;
    std::vector<HidInterfaceInfo> infos;
    ASSERT_TRUE(ListHidInterfaces(infos));
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0].collectionNumber, 0);  // the mouse interface has one collection
    EXPECT_EQ(infos[0].path.find("&col"), std::string::npos);
    EXPECT_EQ(infos[1].collectionNumber, 1);
    EXPECT_EQ(infos[1].usagePage, 0x0C);
    EXPECT_NE(infos[1].path.find("vid_320f&pid_2289&mi_01&col01#"), std::string::npos);
    EXPECT_EQ(infos[2].collectionNumber, 2);
    EXPECT_EQ(infos[2].usagePage, 0xFF1C);
    EXPECT_NE(infos[2].path.find("vid_320f&pid_2289&mi_01&col02#"), std::string::npos);

    auto consumer = HidDevice::Open(infos[1].path, HidAccess::Read);
    auto vendor = HidDevice::Open(infos[2].path, HidAccess::ReadWrite);
    ASSERT_TRUE(consumer && vendor);
    EXPECT_EQ(consumer->Caps().inputReportByteLength, 3);
    EXPECT_EQ(vendor->Caps().inputReportByteLength, 64);
    EXPECT_EQ(vendor->Attributes().versionNumber, 0x0102);

    std::vector<uint8_t> request(64, 0);
    request[0] = 4;
    request[3] = 0x03;
    ASSERT_EQ(vendor->Write(request, replyTimeoutMs), HidTransferStatus::Success);
    const uint8_t media[] = {3, 0xE9, 0x00};
    device.SendInput(1, media);

    uint8_t buffer[64] = {};
    size_t bytes = 0;
    ASSERT_EQ(vendor->Read(buffer, bytes, replyTimeoutMs), HidTransferStatus::Success);
    EXPECT_EQ(bytes, 64u);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[3], 0x03);
    EXPECT_EQ(vendor->Read(buffer, bytes, quietTimeoutMs), HidTransferStatus::TimedOut);

    ASSERT_EQ(consumer->Read(buffer, bytes, replyTimeoutMs), HidTransferStatus::Success);
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[1], 0xE9);
    EXPECT_EQ(consumer->Read(buffer, bytes, quietTimeoutMs), HidTransferStatus::TimedOut);
    EXPECT_EQ(device.OutputReports(1).size(), 1u);
}
