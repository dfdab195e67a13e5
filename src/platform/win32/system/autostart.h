// Starting the program with the user's session on Windows: the value `tavro` under a registry Run key.
#pragma once

#include <string>

#include "core/ports.h"

namespace tavro::win32 {

class RegistryAutostart final : public Autostart {
public:
    // `programDirectory`: the folder of tavro.exe, which the value starts.
    explicit RegistryAutostart(std::string programDirectory);

    // Under the local machine's Run key where this user may write there, else under the user's; off: from both.
    bool Set(bool on) override;

private:
    const std::string programDirectory_;
};

}  // namespace tavro::win32
