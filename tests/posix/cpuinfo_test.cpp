// The processor's name from /proc/cpuinfo as the kernels of each processor write it: fixture /proc trees for whole
// files, and short texts for the cases a whole file would only hide.
#include "platform/posix/cpuinfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tavro {
namespace {

std::string ReadFixture(const std::string& tree) {
    std::ifstream in(std::string(TAVRO_PROC_FIXTURES) + "/" + tree + "/cpuinfo", std::ios::binary);
    EXPECT_TRUE(in) << tree;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One arm64 processor's entry as the kernel writes it.
std::string Arm64Entry(int processor, const std::string& implementer, const std::string& part) {
    return "processor\t: " + std::to_string(processor) +
           "\nBogoMIPS\t: 48.00\nFeatures\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 cpuid\nCPU implementer\t: " +
           implementer + "\nCPU architecture: 8\nCPU variant\t: 0x0\nCPU part\t: " + part + "\nCPU revision\t: 4\n\n";
}

TEST(ProcessorName, FromEachKernelsCpuinfo) {
    const struct {
        const char* tree;
        const char* name;
    } trees[] = {
        {"proc-x86", "ZHAOXIN KaiXian KX-U6780A@2.7GHz"},
        {"proc-loongarch-3a6000", "Loongson-3A6000"},
        {"proc-loongarch-3a5000-4.19", "Loongson-3A5000"},
        {"proc-arm64-phytium", "Phytium FTC663"},
        {"proc-arm64-kunpeng", "HiSilicon Kunpeng-920 (TaiShan-v110)"},
        {"proc-arm64-unknown", "ARMv8 (implementer 0x6d, part 0xd49)"},
    };
    for (const auto& t : trees) EXPECT_EQ(ProcessorNameFromCpuinfo(ReadFixture(t.tree)), t.name) << t.tree;
}

TEST(ProcessorName, EdgesOfEachFormat) {
    const struct {
        const char* what;
        std::string text;
        const char* name;
    } cases[] = {
        // big.LITTLE: the first processor's cores, not the last's.
        {"two kinds of core", Arm64Entry(0, "0x41", "0xd03") + Arm64Entry(4, "0x41", "0xd08"), "ARM Cortex-A53"},
        {"a known vendor's new part", Arm64Entry(0, "0x70", "0x865"), "Phytium ARMv8 (part 0x865)"},
        {"numbers the kernel did not write as numbers", Arm64Entry(0, "zz", "0xd03"),
         "ARMv8 (implementer zz, part 0xd03)"},
        // A vendor's kernel that names the chip itself: its name beats bare numbers, not a known part.
        {"a vendor's name for an unknown part",
         "processor\t: 0\nmodel name\t: Example Chip X1\nCPU implementer\t: 0x70\nCPU part\t: 0x865\n",
         "Example Chip X1"},
        {"a vendor's name for a known part",
         "processor\t: 0\nmodel name\t: ARMv8 Processor rev 3 (v8l)\nCPU implementer\t: 0x70\nCPU part\t: 0x663\n",
         "Phytium FTC663"},
        // A LoongArch kernel that could not read the name (no IOCSR, as in some virtual machines) prints a null.
        {"LoongArch without a name",
         "processor\t\t: 0\nCPU Family\t\t: Loongson-64bit\nModel Name\t\t: (null)\nCPU Revision\t\t: 0x00\n",
         "Loongson-64bit"},
        {"LoongArch with an empty name frame",
         "processor\t\t: 0\nCPU Family\t\t: Loongson-32bit\nModel Name\t\t:         -\n", "Loongson-32bit"},
        // x86's family is a number and names nothing.
        {"x86 without a model name", "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n", ""},
        {"x86 with trailing blanks and CRLF", "processor\t: 0\nmodel name\t:  Intel(R) Xeon(R)  \r\n",
         "Intel(R) Xeon(R)"},
        {"nothing at all", "", ""},
        {"no colons", "garbage\nmore garbage", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ProcessorNameFromCpuinfo(c.text), c.name) << c.what;
}

}  // namespace
}  // namespace tavro
