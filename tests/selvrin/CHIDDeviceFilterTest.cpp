/*
 * Checks which HID interfaces a filter keeps for a given constraint, and the forms in which it
 * hands them out. Simulated devices are plugged into an in-process host, and the filter then lists
 * that host's interfaces. MatchPath looks at the path text alone, while Enumerate also compares
 * usages and, in one mode, the reports. Both the path list and the device details are fetched in
 * two steps, first a size or count and then the data, and the second step uses the paths kept by
 * the first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "devsim/ReportDescriptors.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/GenericTestDevice.h"
#include "devsim/models/cfu/CfuTarget.h"
#include "selvrin/CHIDDeviceFilter.h"

namespace {

// The defaults describe the CFU collection, and the first entry asks for usage 0x62 in a feature
// report. The braces zero the rest, so the remaining entries ask for nothing.
DeviceConstraint Constraint(uint16_t vendorId, uint16_t productId, uint16_t usagePage = 0xFF0B,
                            uint16_t usage = 0x0104, uint8_t miFlag = 0) {
    DeviceConstraint constraint{};
    constraint.vendorId = vendorId;
    constraint.productId = productId;
    constraint.usagePage = usagePage;
    constraint.usage = usage;
    constraint.miFlag = miFlag;
    constraint.entries[0].usage = 0x62;
    constraint.entries[0].reportType = kReportTypeFeature;
    return constraint;
}

// A collection with the CFU collection's page and usage but only a 64-byte vendor report:
// no value of usage 0x62 in a feature report.
std::vector<uint8_t> LookAlikeCollection() {
    return {0x06, 0x0B, 0xFF, 0x0A, 0x04, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
            0x08, 0x85, 0x04, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};
}

// The vendor id is fixed, so tests vary the product, the collections and the interface number.
// Devices with equal ids still get paths of their own.
std::shared_ptr<devsim::GenericTestDevice> Device(uint16_t productId,
                                                  std::vector<uint8_t> descriptor,
                                                  int interfaceNumber = 0) {
    devsim::GenericTestDeviceConfig config;
    config.identity = {0x320F, productId, 0x0100};
    config.interfaces = {{interfaceNumber, std::move(descriptor)}};
    return std::make_shared<devsim::GenericTestDevice>(config);
}

// Taken from the simulated target itself, so the descriptor under test cannot drift from the one
// the target uses.
std::vector<uint8_t> CfuCollection() {
    return devsim::CfuTarget(devsim::CfuTargetConfig{}).ReportDescriptor();
}

}  // namespace

TEST(CHIDDeviceFilter, PathsMatchByVendorAndProductIdInEitherForm) {
    // Letter case does not matter. In the second form the vendor id is the last four of eight
    // digits, and the four before it must be 0001 when a product is given. Product 0 stands for
    // any product and also lifts that check, so 0002320f then matches; the vendor is still
    // compared, so vid_3210 does not.
    const struct {
        const char16_t* path;
        uint16_t vendorId;
        uint16_t productId;
        bool matches;
    } cases[] = {
        {u"\\\\?\\hid#vid_320f&pid_2289&mi_01&col02#7&1a2b&0&0001#{4d1e55b2}", 0x320F, 0x2289,
         true},
        {u"\\\\?\\HID#VID_320F&PID_2289#abc", 0x320F, 0x2289, true},
        {u"\\\\?\\hid#vid_320f&pid_2288#abc", 0x320F, 0x2289, false},
        {u"\\\\?\\hid#{00001124-0000}_VID&0001320f_PID&2289&col01#8&2b", 0x320F, 0x2289, true},
        {u"\\\\?\\hid#{00001124-0000}_VID&0002320f_PID&2289&col01#8&2b", 0x320F, 0x2289, false},
        {u"\\\\?\\hid#vid_320f&pid_1234#abc", 0x320F, 0, true},
        {u"\\\\?\\hid#{00001124}_VID&0002320f_PID&1234#x", 0x320F, 0, true},
        {u"\\\\?\\hid#vid_3210&pid_2289#abc", 0x320F, 0, false},
        {u"vid_320f&pid_2289", 0x320F, 0x2289, false},  // nothing before or after the ids
        {u"\\\\?\\hid#vid_320f&pid_2289 x#abc", 0x320F, 0x2289, false},  // a blank in the path
    };
    CHIDDeviceFilter filter;
    for (const auto& item : cases) {
        filter.SetConstraint(0, Constraint(item.vendorId, item.productId));
        // The path is narrowed unit by unit for the message, which works because these paths are
        // plain ASCII.
        EXPECT_EQ(filter.MatchPath(item.path), item.matches)
            << std::string(item.path, item.path + std::char_traits<char16_t>::length(item.path));
    }
}

// The order in Concat decides the numbering: the vendor collection becomes col01 and the CFU
// collection col02.
TEST(CHIDDeviceFilter, OnlyTheCollectionWithTheConstraintsUsageIsKept) {
    devsim::ScopedInProcessHost host;
    // One interface, two top-level collections with the same ids: two paths.
    host.Plug(
        Device(0x2289, devsim::Concat({devsim::VendorCollectionDescriptor(), CfuCollection()})));
    host.Plug(Device(0x9999, CfuCollection()));  // another product of the vendor
    CHIDDeviceFilter filter;
    filter.SetConstraint(0, Constraint(0x320F, 0x2289));
    ASSERT_EQ(filter.Enumerate(), 1);
    EXPECT_NE(filter.GetKeptPaths()[0].find(u"&col02"), std::u16string::npos);
    // The count stays 1 although the kept collection changes, so Enumerate starts a new list
    // instead of adding to the last one.
    filter.SetConstraint(0, Constraint(0x320F, 0x2289, 0xFF1C, 0x92));
    ASSERT_EQ(filter.Enumerate(), 1);
    EXPECT_NE(filter.GetKeptPaths()[0].find(u"&col01"), std::u16string::npos);
    filter.SetConstraint(0, Constraint(0x320F, 0));  // any product of the vendor
    // Three paths carry the vendor id, but the default usage drops the vendor collection, which
    // leaves the CFU collections of products 0x2289 and 0x9999.
    EXPECT_EQ(filter.Enumerate(), 2);
}

// Both interfaces agree in ids, usage page and usage, so only the missing feature value can tell
// them apart. It takes mode 1 and flag 2 together to drop the look-alike; with either one at 0,
// both stay.
TEST(CHIDDeviceFilter, TheMiFlagDropsInterfacesWithoutTheVersionReportWhenReportsAreResolved) {
    devsim::ScopedInProcessHost host;
    host.Plug(Device(0x2289, CfuCollection(), 1));
    host.Plug(Device(0x2289, LookAlikeCollection(), 2));
    CHIDDeviceFilter filter;
    const struct {
        uint8_t filterMode;
        uint8_t miFlag;
        int kept;
    } cases[] = {{1, 2, 1}, {1, 0, 2}, {0, 2, 2}};
    for (const auto& item : cases) {
        filter.SetConstraint(item.filterMode,
                             Constraint(0x320F, 0x2289, 0xFF0B, 0x0104, item.miFlag));
        EXPECT_EQ(filter.Enumerate(), item.kept)
            << "mode " << int(item.filterMode) << " flag " << int(item.miFlag);
    }
}

TEST(CHIDDeviceFilter, ThePathListHoldsEachPathWithItsNulAndNeedsRoomForAll) {
    devsim::ScopedInProcessHost host;
    for (int i = 0; i < 3; ++i) {
        host.Plug(Device(0x2289, CfuCollection(), i));
    }
    CHIDDeviceFilter filter;
    filter.SetConstraint(0, Constraint(0x320F, 0x2289));
    // No Enumerate is needed first: asking for the size fills the kept paths. The size is in
    // char16_t units, not bytes, so three paths of 60 characters would need 3 * 61 = 183.
    const int units = filter.GetDeviceEPPathListSize();
    ASSERT_EQ(filter.GetKeptPaths().size(), 3u);
    size_t expected = 0;
    for (const auto& path : filter.GetKeptPaths()) {
        expected += path.size() + 1;
    }
    EXPECT_EQ(units, static_cast<int>(expected));

    // Filled with x, so that the NULs found later must have been written by the call.
    std::vector<char16_t> buffer(static_cast<size_t>(units), u'x');
    ASSERT_EQ(filter.GetDeviceEPPathList(buffer.data(), units), 0);
    // Built from iterators because a string built from the pointer would end at the first NUL.
    const std::u16string list(buffer.begin(), buffer.end());
    EXPECT_EQ(list, filter.GetKeptPaths()[0] + u'\0' + filter.GetKeptPaths()[1] + u'\0' +
                        filter.GetKeptPaths()[2] + u'\0');

    // One unit too few spoils only the end of the list: the result is 1, yet the first path is
    // there complete with its NUL, which is what ends the string read below.
    std::vector<char16_t> shorter(static_cast<size_t>(units - 1), u'x');
    EXPECT_EQ(filter.GetDeviceEPPathList(shorter.data(), units - 1), 1);
    EXPECT_EQ(std::u16string(shorter.data()), filter.GetKeptPaths()[0]);  // copied so far
}

TEST(CHIDDeviceFilter, AllDevicesAreListedUnfilteredWithTheirReportIds) {
    devsim::ScopedInProcessHost host;
    host.Plug(Device(0x2289, CfuCollection()));
    host.Plug(Device(0x5000, devsim::VendorCollectionDescriptor()));
    CHIDDeviceFilter filter;
    // This also shows that the kept paths are then the unfiltered ones, since the constraint would
    // have left none.
    filter.SetConstraint(0, Constraint(0x1234, 0x5678));  // matches nothing; not consulted
    ASSERT_EQ(filter.GetAllDeviceNumber(), 2);
    std::vector<HIDDeviceInfo> infos(2);
    EXPECT_EQ(filter.GetAllDeviceInfo(infos.data()), 0);
    const HIDDeviceInfo& cfu = infos[0];
    EXPECT_EQ(std::u16string(cfu.path), filter.GetKeptPaths()[0]);
    EXPECT_EQ(int{cfu.usagePage}, 0xFF0B);
    EXPECT_EQ(int{cfu.usage}, 0x0104);
    // The lengths count the report id byte: 17 is 1 + 16, and 61 is 1 + 60.
    EXPECT_EQ(int{cfu.inputReportLength}, 17);
    EXPECT_EQ(int{cfu.outputReportLength}, 61);
    EXPECT_EQ(int{cfu.featureReportLength}, 61);
    // Value capabilities of feature, input and output reports; no buttons.
    ASSERT_EQ(int{cfu.reportIdListCount}, 3);
    // The lists come in the order feature, input, output, with type values 2, 0 and 1, so a list's
    // position is not its type. The id counts are asserted before the ids are read, because
    // entries beyond a count carry no meaning.
    EXPECT_EQ(uint32_t{cfu.reportIdLists[0].reportType}, 2u);
    ASSERT_EQ(int{cfu.reportIdLists[0].idCount}, 1);
    EXPECT_EQ(int{cfu.reportIdLists[0].reportIds[0]}, 0x2A);
    EXPECT_EQ(uint32_t{cfu.reportIdLists[1].reportType}, 0u);
    ASSERT_EQ(int{cfu.reportIdLists[1].idCount}, 2);
    EXPECT_EQ(int{cfu.reportIdLists[1].reportIds[0]}, 0x2C);
    EXPECT_EQ(int{cfu.reportIdLists[1].reportIds[1]}, 0x2E);
    EXPECT_EQ(uint32_t{cfu.reportIdLists[2].reportType}, 1u);
    EXPECT_EQ(int{infos[1].usagePage}, 0xFF1C);

    // An interface gone since the listing keeps only its path, and the result says so.
    host.Host().UnplugAll();
    // A fresh vector, so that nothing left from the first call can pass for a new answer. The
    // devices are not counted again, so the call works from the paths listed before the
    // unplugging.
    std::vector<HIDDeviceInfo> stale(2);
    EXPECT_EQ(filter.GetAllDeviceInfo(stale.data()), 1);
    EXPECT_EQ(int{stale[1].usagePage}, 0);
    EXPECT_EQ(std::u16string(stale[1].path), filter.GetKeptPaths()[1]);
}
