#include "platform/posix/cpuinfo.h"

#include "core/text.h"

#include <cstddef>
#include <sstream>

namespace tavro {
namespace {

// A LoongArch kernel that could not read the processor's name prints a null pointer as "(null)", or the empty
// "vendor-name" frame it fills: neither is a name.
bool IsName(const std::string& value) {
    return value != "(null)" && value.find_first_not_of(" -") != std::string::npos;
}

// The number the kernel writes as "0x48" or "0xd01": up to four hexadecimal digits after "0x" (an implementer has two,
// a part three), or -1 for anything else.
long HexNumber(const std::string& text) {
    if (text.size() < 3 || text.size() > 6 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return -1;
    long value = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// arm64 implementers and parts by lscpu's names, for the processors found in the machines this program is meant for
// (Phytium and Kunpeng desktops and servers, Kirin laptops, boards with ARM's own cores, Ampere servers); any other
// is shown by its numbers.
struct Implementer {
    long id;
    const char* name;
};
constexpr Implementer kImplementers[] = {
    {0x41, "ARM"},      {0x42, "Broadcom"}, {0x43, "Cavium"},  {0x48, "HiSilicon"}, {0x4e, "NVIDIA"},
    {0x51, "Qualcomm"}, {0x61, "Apple"},    {0x70, "Phytium"}, {0xc0, "Ampere"},
};

struct Part {
    long implementer;
    long id;
    const char* name;
};
constexpr Part kParts[] = {
    {0x41, 0xd03, "Cortex-A53"},
    {0x41, 0xd04, "Cortex-A35"},
    {0x41, 0xd05, "Cortex-A55"},
    {0x41, 0xd07, "Cortex-A57"},
    {0x41, 0xd08, "Cortex-A72"},
    {0x41, 0xd09, "Cortex-A73"},
    {0x41, 0xd0a, "Cortex-A75"},
    {0x41, 0xd0b, "Cortex-A76"},
    {0x41, 0xd0c, "Neoverse-N1"},
    {0x41, 0xd0d, "Cortex-A77"},
    {0x41, 0xd40, "Neoverse-V1"},
    {0x41, 0xd41, "Cortex-A78"},
    {0x41, 0xd46, "Cortex-A510"},
    {0x41, 0xd47, "Cortex-A710"},
    {0x41, 0xd48, "Cortex-X2"},
    {0x41, 0xd49, "Neoverse-N2"},
    {0x41, 0xd4f, "Neoverse-V2"},
    {0x41, 0xd80, "Cortex-A520"},
    {0x41, 0xd81, "Cortex-A720"},
    // lscpu has named this core by its chip and, later, by the core's own name: both, so that either is recognised.
    {0x48, 0xd01, "Kunpeng-920 (TaiShan-v110)"},
    {0x48, 0xd02, "TaiShan-v120"},
    {0x48, 0xd40, "Cortex-A76"},
    {0x48, 0xd41, "Cortex-A77"},
    {0x70, 0x303, "FTC310"},
    {0x70, 0x660, "FTC660"},
    {0x70, 0x661, "FTC661"},
    {0x70, 0x662, "FTC662"},
    {0x70, 0x663, "FTC663"},
    {0x70, 0x664, "FTC664"},
    {0x70, 0x862, "FTC862"},
    {0xc0, 0xac3, "Ampere-1"},
    {0xc0, 0xac4, "Ampere-1a"},
};

const char* ImplementerName(long id) {
    for (const Implementer& i : kImplementers)
        if (i.id == id) return i.name;
    return nullptr;
}

const char* PartName(long implementer, long id) {
    for (const Part& p : kParts)
        if (p.implementer == implementer && p.id == id) return p.name;
    return nullptr;
}

// The values of the keys that name a processor, each as its first processor wrote it.
struct Keys {
    std::string modelName;    // "model name": x86, older LoongArch kernels, some vendors' arm64 kernels
    std::string loongName;    // "Model Name": LoongArch
    std::string family;       // "CPU Family": LoongArch ("cpu family" on its older kernels; a number on x86)
    std::string implementer;  // "CPU implementer": arm64
    std::string part;         // "CPU part": arm64
    bool hasImplementer = false;
};

void Keep(std::string& field, bool& seen, const std::string& value) {
    if (seen) return;
    seen = true;
    field = value;
}

Keys ReadKeys(const std::string& text) {
    Keys keys;
    bool seenModel = false, seenLoongName = false, seenFamily = false, seenPart = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key(Trim(line.substr(0, colon)));
        const std::string value(Trim(line.substr(colon + 1)));
        if (key == "model name")
            Keep(keys.modelName, seenModel, value);
        else if (key == "Model Name")
            Keep(keys.loongName, seenLoongName, value);
        else if (key == "CPU Family" || key == "cpu family")
            Keep(keys.family, seenFamily, value);
        else if (key == "CPU implementer")
            Keep(keys.implementer, keys.hasImplementer, value);
        else if (key == "CPU part")
            Keep(keys.part, seenPart, value);
    }
    return keys;
}

}  // namespace

std::string ProcessorNameFromCpuinfo(const std::string& text) {
    const Keys keys = ReadKeys(text);
    if (keys.hasImplementer) {
        // As lscpu does: a known part's name first, then whatever name the kernel gave, then the numbers.
        const long implementer = HexNumber(keys.implementer);
        const char* vendor = implementer >= 0 ? ImplementerName(implementer) : nullptr;
        const long part = HexNumber(keys.part);
        const char* model = vendor && part >= 0 ? PartName(implementer, part) : nullptr;
        if (model) return std::string(vendor) + " " + model;
        if (IsName(keys.modelName)) return keys.modelName;
        const std::string partText = keys.part.empty() ? "?" : keys.part;
        if (vendor) return std::string(vendor) + " ARMv8 (part " + partText + ")";
        return "ARMv8 (implementer " + (keys.implementer.empty() ? "?" : keys.implementer) + ", part " + partText + ")";
    }
    if (IsName(keys.modelName)) return keys.modelName;
    if (IsName(keys.loongName)) return keys.loongName;
    // A family's number (x86's "6") names nothing.
    if (IsName(keys.family) && keys.family.find_first_not_of("0123456789") != std::string::npos) return keys.family;
    return {};
}

}  // namespace tavro
