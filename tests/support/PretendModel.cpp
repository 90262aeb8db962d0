#include "PretendModel.h"

#include "Device/DeviceHardware.h"
#include "Services/SWDeviceInformation.h"

namespace SWTest {

PretendModel::PretendModel(const std::string& machine) {
    SWDeviceHardwareInfo info;
    info.machine = machine;
    SWSetDeviceHardwareForTesting(info);
    SWDeviceInformation::resetForTesting();
}

PretendModel::~PretendModel() {
    SWSetDeviceHardwareForTesting(std::nullopt);
    SWDeviceInformation::resetForTesting();
}

}  // namespace SWTest
