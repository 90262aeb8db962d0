#pragma once
// Pretends to run on a device of a given model identifier, for the device
// information and what depends on it; the device's own hardware (or none,
// on the host) comes back when the object goes away. The answers the device
// information keeps are forgotten both ways.

#include <string>

namespace SWTest {

class PretendModel {
public:
    explicit PretendModel(const std::string& machine);
    ~PretendModel();
    PretendModel(const PretendModel&) = delete;
    PretendModel& operator=(const PretendModel&) = delete;
};

}  // namespace SWTest
